/*
 * Scans the template for the name at construction; afterwards In relies on IndexIn, which compares
 * template addresses to choose the kept index or a lookup.
 */
#include "DbLib/TemplateField.h"

#include <utility>

TemplateField::TemplateField(const ZelDbTemplate& dbTemplate, std::string name)
    : dbTemplate_(&dbTemplate), name_(std::move(name)) {
  const std::vector<ZelDbTemplateEntry>& entries = dbTemplate.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].name == name_) {
      index_ = static_cast<std::int32_t>(i);
      // With duplicate names, the first entry wins.
      break;
    }
  }
}

std::int32_t TemplateField::IndexIn(const ZelDbTemplate& recordTemplate) const {
  // A kept -1 falls through to the lookup by name, which raises.
  if (&recordTemplate == dbTemplate_ && index_ >= 0) return index_;
  return recordTemplate.GetFieldIndex(name_);
}

const ZelDbTemplateEntry& TemplateField::In(const ZelDbTemplate& recordTemplate) const {
  return recordTemplate.GetFieldAt(IndexIn(recordTemplate));
}
