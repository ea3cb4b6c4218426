#pragma once

#include <string>

#include "DbLib/IndexGen.h"
#include "DbLib/TemplateField.h"
#include "DbLib/ZelDb.h"

// Keys a record by one field's text. Named after the field, as wide as the field.
class IndexGenField final : public IndexGen {
 public:
  // Raises 0x2000a when `database`'s template has no field `field`.
  IndexGenField(const ZelDb& database, const std::string& field);
  std::string KeyFor(const ZelDbRecord& record) const override;
  const TemplateField* KeyText() const override { return &field_; }

 private:
  TemplateField field_;
};
