// Fuzzes the template parser: parses the input as a DBT text, then reads and sets every field
// of a record laid out by it, which must stay inside the record's bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DbLib/ZelDbRecord.h"
#include "DbLib/ZelDbTemplate.h"
#include "common/LocatedException.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
constexpr std::int32_t kMaxRecordSize = 1 << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool prepared = PrepareFuzzing();
  static_cast<void>(prepared);
  ZelDbTemplate dbTemplate;
  try {
    dbTemplate.LoadFromBytes(AsBytes(data, size), "DATABASE\\FUZZ.DBT");
  } catch (const LocatedException&) {
    return 0;
  }
  // A template may lay out records of up to 2^31 - 1 bytes; filling such a record costs
  // seconds and checks nothing that a smaller one does not.
  if (dbTemplate.GetRecordSize() > kMaxRecordSize) return 0;
  // A record of the template's size, every byte set, so that a text field has no terminator.
  ZelDbRecord record(dbTemplate);
  for (std::byte& b : record.MutableData()) b = std::byte{'A'};
  volatile std::size_t sink = 0;
  for (std::int32_t index = 0; index < dbTemplate.GetFieldCount(); ++index) {
    const ZelDbTemplateEntry& field = dbTemplate.GetFieldAt(index);
    try {
      sink = sink + dbTemplate.GetFieldIndex(field.name);
      sink = sink + record.GetFieldText(index).size();
      record.SetField(index, std::string(static_cast<std::size_t>(field.width) + 1, 'Z'));
      sink = sink + record.GetFieldText(field.name).size();
    } catch (const LocatedException&) {
      // 0x20007 for a field that is not text.
    }
  }
  ZelDbRecord copy(record);
  copy.Assign(record);
  return 0;
}
