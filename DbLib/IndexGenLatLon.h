#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "DbLib/IndexGen.h"
#include "DbLib/TemplateField.h"
#include "DbLib/ZelDb.h"

// Keys a record by the geographic cell of its latitude and longitude fields ('D', in
// arc-seconds): "%03i%03i" of column and row. Columns are 1.40625 degrees wide (column 0
// spans both sides of the prime meridian); rows are latitude bands that narrow towards the
// poles as on a Mercator map, 127 + band in the north and 128 - band at or south of the
// equator. Named "ltln", 7 wide. A missing field raises only when a key is made.
class IndexGenLatLon final : public IndexGen {
 public:
  static constexpr int kBandCount = 128;

  IndexGenLatLon(const ZelDb& database, const std::string& latField, const std::string& lonField);
  // Raises 0x2000a for a missing field, 0x20009 for a field that is not of type 'D'.
  std::string KeyFor(const ZelDbRecord& record) const override;

  // Returns the key of a latitude and longitude in arc-seconds.
  static std::string CellKey(double latitudeSeconds, double longitudeSeconds);

  // The band edges in radians: entry 0 is 0, each next edge one equator step (pi/128) scaled
  // by the cosine of the edge below. Built once per process, on first use.
  static const std::array<double, kBandCount>& bandTable();

 private:
  TemplateField latField_;
  TemplateField lonField_;
};
