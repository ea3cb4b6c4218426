#pragma once

#include <cstdint>
#include <string>

#include "DbLib/ZelDbRecord.h"

class TemplateField;

// Makes the index key of each record for one index file (ZelDb::CreateIndex). The base class
// gives every record an empty key; the subclasses make keys from fields. A generator holds
// only its names and widths, and keeps no state between records.
class IndexGen {
 public:
  // `name` goes into the index file's header (its first four characters), `width` is how many
  // key bytes each entry keeps.
  IndexGen(std::string name, std::int32_t width);
  virtual ~IndexGen() = default;
  IndexGen(const IndexGen&) = delete;
  IndexGen& operator=(const IndexGen&) = delete;

  std::string GetName() const { return name_; }
  std::int32_t GetWidth() const { return width_; }
  // Returns the record's key.
  virtual std::string KeyFor(const ZelDbRecord& record) const;
  // Stores the record's key (KeyFor) with ZelDbRecord::SetKey.
  void MakeKey(ZelDbRecord& record) const { record.SetKey(KeyFor(record)); }
  // Returns the field whose text (ZelDbRecord::GetFieldText) KeyFor gives as each record's
  // key, when it stores that and nothing else; else null. Where that text is the record's own
  // bytes, an index file reads its keys where the records hold them instead of making them.
  virtual const TemplateField* KeyText() const { return nullptr; }

 private:
  std::string name_;
  std::int32_t width_;
};
