#pragma once

#include <cstdint>
#include <string>

#include "DbLib/ZelDbTemplate.h"

// A field that an index key generator reads, named once and found once in the template of the
// generator's database, since a generator reads it from every record. A record of another
// template (one appended from a DEX file) has it looked up by name. The template must stay
// loaded as it was while the field is used.
class TemplateField {
 public:
  // Does not raise when `dbTemplate` lacks the field: IndexIn does, when a record needs it.
  TemplateField(const ZelDbTemplate& dbTemplate, std::string name);

  // Returns the field's index in `recordTemplate`; raises 0x2000a when it has no such field.
  std::int32_t IndexIn(const ZelDbTemplate& recordTemplate) const;
  // Returns the field's definition in `recordTemplate`; raises as IndexIn does.
  const ZelDbTemplateEntry& In(const ZelDbTemplate& recordTemplate) const;
  const std::string& Name() const { return name_; }

 private:
  const ZelDbTemplate* dbTemplate_;
  std::string name_;
  std::int32_t index_ = -1;  // in dbTemplate_; -1 when it has no such field
};
