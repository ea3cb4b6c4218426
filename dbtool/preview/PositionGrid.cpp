#include "dbtool/preview/PositionGrid.h"

#include <algorithm>

void PositionGrid::Add(GeoPoint point) {
  // The east and south edges (180 E, 90 S) belong to the last cell.
  const int column = std::min(kColumns - 1, static_cast<int>((point.longitude + 180.0) / kCellDegrees));
  const int row = std::min(kRows - 1, static_cast<int>((90.0 - point.latitude) / kCellDegrees));
  ++counts_[static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column)];
  ++total_;
}
