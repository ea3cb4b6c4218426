#include "dbtool/preview/RecordPositions.h"

#include <algorithm>
#include <cmath>

#include "PodLib/ByteOrder.h"

namespace {

constexpr double kSecondsPerDegree = 3600.0;

// Returns the definition named `name`, when the template has one holding a double.
const ZelDbTemplateEntry* DoubleField(const ZelDbTemplate& dbTemplate, const char* name) {
  const std::vector<ZelDbTemplateEntry>& entries = dbTemplate.Entries();
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const ZelDbTemplateEntry& entry) { return entry.name == name; });
  if (found == entries.end() || found->type != 'D' || found->width < 8) return nullptr;
  return &*found;
}

}  // namespace

RecordPositions::RecordPositions(const KnownDatabase* database, const ZelDbTemplate& dbTemplate) {
  if (database == nullptr || database->indexStep == nullptr) return;
  for (const GeneratorDefinition& generator : database->indexStep->generators) {
    if (generator.kind != GeneratorDefinition::Kind::kLatLon) continue;
    const ZelDbTemplateEntry* latitude = DoubleField(dbTemplate, generator.firstField);
    const ZelDbTemplateEntry* longitude = DoubleField(dbTemplate, generator.secondField);
    if (latitude == nullptr || longitude == nullptr) return;
    latitudeOffset_ = latitude->offset;
    longitudeOffset_ = longitude->offset;
    return;
  }
}

std::optional<GeoPoint> RecordPositions::Of(const ZelDbRecord& record) const {
  if (!latitudeOffset_) return std::nullopt;
  const std::span<const std::byte> data = record.Data();
  // A record without bytes, or one shorter than the template that placed the fields.
  const auto fits = [&](std::int32_t offset) { return static_cast<std::size_t>(offset) + 8 <= data.size(); };
  if (!fits(*latitudeOffset_) || !fits(longitudeOffset_)) return std::nullopt;
  const GeoPoint point{LoadLeDouble(data.data() + *latitudeOffset_) / kSecondsPerDegree,
                       LoadLeDouble(data.data() + longitudeOffset_) / kSecondsPerDegree};
  // Written as negations so that NaN, which fails every comparison, is refused too.
  if (!(std::fabs(point.latitude) <= 90.0) || !(std::fabs(point.longitude) <= 180.0)) return std::nullopt;
  return point;
}
