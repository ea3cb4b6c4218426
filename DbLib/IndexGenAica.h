#pragma once

#include "DbLib/IndexGen.h"
#include "DbLib/TemplateField.h"
#include "DbLib/ZelDb.h"

// Keys an airport by its ICAO identifier ("aica"), or by its FAA identifier ("afaa") when the
// ICAO one has exactly two characters. The key is not cut to the width; the index writer
// keeps only the width's bytes.
class IndexGenAica final : public IndexGen {
 public:
  // Raises 0x2000a when `database`'s template has no field "aica".
  explicit IndexGenAica(const ZelDb& database);
  // Raises 0x2000a when a two-character "aica" needs an "afaa" the template lacks.
  std::string KeyFor(const ZelDbRecord& record) const override;

 private:
  TemplateField icao_;
  TemplateField faa_;
};
