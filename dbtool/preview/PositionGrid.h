#pragma once

#include <cstdint>
#include <vector>

#include "dbtool/preview/RecordPositions.h"

// How many points fall into each cell of a half-degree grid over the earth: a database of
// hundreds of thousands of records drawn as a few thousand cells.
class PositionGrid {
 public:
  static constexpr int kColumns = 720;  // from 180 W eastwards
  static constexpr int kRows = 360;     // from 90 N southwards
  static constexpr double kCellDegrees = 0.5;

  void Add(GeoPoint point);
  std::uint32_t Count(int column, int row) const {
    return counts_[static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column)];
  }
  std::int64_t Total() const { return total_; }
  bool operator==(const PositionGrid& other) const = default;

 private:
  std::vector<std::uint32_t> counts_ = std::vector<std::uint32_t>(std::size_t{kColumns} * kRows);
  std::int64_t total_ = 0;
};
