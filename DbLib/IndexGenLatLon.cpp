#include "DbLib/IndexGenLatLon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "PodLib/ByteOrder.h"
#include "common/Raise.h"

namespace {

constexpr double kDegreesPerSecond = 0.0002777777777777778;  // 1/3600
constexpr double kColumnsPerDegree = 0.7111111111111111;     // 256/360
constexpr double kPerHalfTurn = 0.005555555555555556;        // 1/180
constexpr double kBandStep = 0.0078125;                      // 1/128

double Pi() {
  static const double pi = std::acos(0.0) + std::acos(0.0);
  return pi;
}

// Truncates toward zero as the processor does: a value that is not finite or lies outside
// int32 gives the "integer indefinite" value instead of undefined behaviour.
std::int32_t TruncateToInt32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// `what` names the coordinate in the message: "latitude" or "longitude".
double CoordinateOf(const ZelDbRecord& record, const TemplateField& coordinate, const char* what) {
  const ZelDbTemplateEntry& field = coordinate.In(record.Template());
  if (field.type != 'D') RAISE(errors::kInvalidCoordinateField, "%s is not a valid %s", field.name.c_str(), what);
  // The template keeps a 'D' field's eight bytes inside the record.
  return LoadLeDouble(record.Data().data() + field.offset);
}

// The band of an angle in radians (not negative): the first of edges 1 to 126 above it, 127
// beyond them all, as is an angle that is not a number. The angle's slice of [0, edge 126),
// slices being narrower than any band, gives the band at the slice's start; a step against the
// edges themselves then makes it exact, whatever rounding put the angle in its slice.
int BandOf(double radians) {
  const std::array<double, IndexGenLatLon::kBandCount>& edges = IndexGenLatLon::bandTable();
  constexpr int kLastEdge = IndexGenLatLon::kBandCount - 2;
  if (!(radians < edges[kLastEdge])) return kLastEdge + 1;
  constexpr int kSlices = 1024;
  static const double slicesPerRadian = kSlices / edges[kLastEdge];
  static const std::array<std::uint8_t, kSlices> firstBands = [&edges] {
    std::array<std::uint8_t, kSlices> bands{};
    for (int slice = 0; slice < kSlices; ++slice) {
      const auto above =
          std::upper_bound(edges.begin() + 1, edges.begin() + kLastEdge + 1, slice / slicesPerRadian);
      bands[slice] = static_cast<std::uint8_t>(above - edges.begin());
    }
    return bands;
  }();
  int band = firstBands[std::min(static_cast<int>(radians * slicesPerRadian), kSlices - 1)];
  while (band < kLastEdge && !(radians < edges[band])) ++band;
  while (band > 1 && radians < edges[band - 1]) --band;
  return band;
}

// Writes 0 <= value < 10^count as `count` digits, with leading zeros; returns the end.
char* PutDigits(char* at, int value, int count) {
  for (int digit = count - 1; digit >= 0; --digit, value /= 10)
    at[digit] = static_cast<char>('0' + value % 10);
  return at + count;
}

// Writes -999 <= value <= 999 as "%03i" does: three characters at least, a sign among them.
char* PutPadded(char* at, int value) {
  if (value >= 0) return PutDigits(at, value, 3);
  *at++ = '-';
  return PutDigits(at, -value, -value < 100 ? 2 : 3);
}

}  // namespace

const std::array<double, IndexGenLatLon::kBandCount>& IndexGenLatLon::bandTable() {
  static const std::array<double, kBandCount> table = [] {
    std::array<double, kBandCount> edges{};
    for (int k = 0; k + 1 < kBandCount; ++k) edges[k + 1] = std::cos(edges[k]) * Pi() * kBandStep + edges[k];
    return edges;
  }();
  return table;
}

IndexGenLatLon::IndexGenLatLon(const ZelDb& database, const std::string& latField, const std::string& lonField)
    : IndexGen("ltln", 7), latField_(database.GetTemplate(), latField), lonField_(database.GetTemplate(), lonField) {}

std::string IndexGenLatLon::KeyFor(const ZelDbRecord& record) const {
  const double latitude = CoordinateOf(record, latField_, "latitude");
  const double longitude = CoordinateOf(record, lonField_, "longitude");
  return CellKey(latitude, longitude);
}

std::string IndexGenLatLon::CellKey(double latitudeSeconds, double longitudeSeconds) {
  const double latitude = latitudeSeconds * kDegreesPerSecond;
  const std::int32_t column = TruncateToInt32(longitudeSeconds * kDegreesPerSecond * kColumnsPerDegree);
  const double radians = std::fabs(latitude) * Pi() * kPerHalfTurn;
  const int band = BandOf(radians);
  const int row = latitude > 0 ? 127 + band : 128 - band;
  if (column >= -999 && column <= 999) {
    // Every row is three digits, and every column of a longitude within some 1400 degrees a
    // sign and three digits at most: no formatting call needed.
    char key[7];
    char* const end = PutDigits(PutPadded(key, column), row, 3);
    return {key, end};
  }
  char key[24];  // "-2147483648" and a row fit many times over
  const int length = std::snprintf(key, sizeof key, "%03i%03i", column, row);
  return {key, static_cast<std::size_t>(length)};
}
