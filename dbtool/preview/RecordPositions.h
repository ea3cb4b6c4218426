#pragma once

#include <optional>

#include "DbLib/ZelDbRecord.h"
#include "DbLib/ZelDbTemplate.h"
#include "MergeLib/KnownDatabases.h"

// A place on the earth in degrees: latitude north positive, longitude east positive.
struct GeoPoint {
  double latitude;
  double longitude;
};

// Where the records of one database lie: read from the latitude and longitude fields that its
// index step's geographic generator keys (alat/alon for airports, wlat/wlon for waypoints),
// which hold arc-seconds. Keeps only offsets, no reference to the template.
class RecordPositions {
 public:
  // The fields of `database` (null: a database outside the eight) in `dbTemplate`. A database
  // whose index step keys no position, or whose template lacks either field or gives it
  // another type than 'D', has none.
  RecordPositions(const KnownDatabase* database, const ZelDbTemplate& dbTemplate);

  bool HasFields() const { return latitudeOffset_.has_value(); }
  // Returns where `record`, laid out by a template like the one given, lies; nullopt without
  // fields, or when a coordinate is not finite or off the earth.
  std::optional<GeoPoint> Of(const ZelDbRecord& record) const;

 private:
  std::optional<std::int32_t> latitudeOffset_;
  std::int32_t longitudeOffset_ = 0;
};
