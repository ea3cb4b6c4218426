#pragma once

#include <cstdint>
#include <string>

#include "DbLib/IndexGen.h"
#include "DbLib/TemplateField.h"
#include "DbLib/ZelDb.h"

// Keys a record by two fields' texts joined, the second right after the first's last
// character, cut to the two widths together. Named after the first field.
class IndexGenMulti final : public IndexGen {
 public:
  // Raises 0x2000a when `database`'s template lacks the first or the second field, and
  // 0x2000b "Invalid file" when their widths together exceed 32 bits.
  IndexGenMulti(const ZelDb& database, const std::string& firstField, const std::string& secondField);
  std::string KeyFor(const ZelDbRecord& record) const override;

 private:
  TemplateField firstField_;
  TemplateField secondField_;
  std::int32_t firstWidth_;
  std::int32_t secondWidth_;
};
