// Fuzzes loading a database (.DBD) or exchange file (.DEX) against a template, then what the
// merge does with the records: reading every field, key lookups, merging, sorting and making
// index keys.
//
// Input: one byte whose lowest bit chooses DEX (1, as in the seeds' 'E') or DBD (0, as in 'D'),
// the template's text, the separator kSeparator, then the file's bytes. The template is served
// as the loose file that loading looks for: DATABASE\FUZZ.DBT for the DBD, which is loaded as
// DATABASE\FUZZ.DBD, and the template that the header names for the DEX.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DbLib/IndexGenAica.h"
#include "DbLib/IndexGenField.h"
#include "DbLib/IndexGenLatLon.h"
#include "DbLib/IndexGenMulti.h"
#include "DbLib/DbtParser.h"
#include "DbLib/ZelDb.h"
#include "DbLib/ZelDbdHeader.h"
#include "DbLib/ZelDexHeader.h"
#include "PodLib/FileImage.h"
#include "common/FileName.h"
#include "common/LocatedException.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr std::string_view kSeparator("\0--records--\0", 13);
// Index keys cost records times fields for each generator: only this many fields make one.
constexpr std::int32_t kMaxKeyFields = 16;
constexpr std::int64_t kMaxHeldBytes = std::int64_t{64} << 20;

// The template path that loading `file` looks for.
std::string TemplatePath(bool isDex, std::span<const std::byte> file) {
  if (!isDex || file.size() < ZelDexHeader::kSize) return "DATABASE\\FUZZ.DBT";
  ZelDexHeader header;
  header.ReadFromMemory(file);
  return "DATABASE\\" + std::string(Stem(header.GetName())) + ".DBT";
}

// Loading holds every record at the template's size, up to 2^31 - 1 bytes in all, so a small
// file can ask for gigabytes. That bound is deliberate; inputs near it cost seconds each and
// check nothing that small ones do not, so the harness skips them.
bool HoldsTooMuch(bool isDex, std::span<const std::byte> templateText, std::span<const std::byte> file) {
  std::int64_t recordSize = 0;
  try {
    const std::vector<ZelDbTemplateEntry> entries = ParseDbtTemplate(templateText);
    if (!entries.empty()) recordSize = std::int64_t{entries.back().offset} + entries.back().width;
  } catch (const LocatedException&) {
    return false;
  }
  std::int64_t count = 0;
  if (isDex && file.size() >= ZelDexHeader::kSize) {
    ZelDexHeader header;
    header.ReadFromMemory(file);
    count = header.GetRecordCount();
  } else if (!isDex && file.size() >= ZelDbdHeader::kSize) {
    ZelDbdHeader header;
    header.ReadFromMemory(file);
    count = header.GetRecordCount();
  }
  return count * recordSize > kMaxHeldBytes;
}

template <class Action> void Try(Action action) {
  try {
    action();
  } catch (const LocatedException&) {
  }
}

void MakeIndexKeys(ZelDb& database) {
  const ZelDbTemplate& dbTemplate = database.GetTemplate();
  std::vector<std::unique_ptr<IndexGen>> generators;
  const std::int32_t fields = std::min(dbTemplate.GetFieldCount(), kMaxKeyFields);
  for (std::int32_t i = 0; i < fields; ++i) {
    const std::string& name = dbTemplate.GetFieldAt(i).name;
    generators.push_back(std::make_unique<IndexGenField>(database, name));
    if (i + 1 < fields) {
      const std::string& next = dbTemplate.GetFieldAt(i + 1).name;
      generators.push_back(std::make_unique<IndexGenMulti>(database, name, next));
      generators.push_back(std::make_unique<IndexGenLatLon>(database, name, next));
    }
  }
  Try([&] { generators.push_back(std::make_unique<IndexGenAica>(database)); });
  for (const std::unique_ptr<IndexGen>& generator : generators) {
    Try([&] {
      for (std::int32_t position = 0; position < database.GetRecordCount(); ++position)
        generator->MakeKey(database.GetRecord(position));
    });
  }
}

void Exercise(ZelDb& database, bool isDex) {
  volatile std::size_t sink = 0;
  Try([&] { database.CheckRecordSize(); });
  const ZelDbTemplate& dbTemplate = database.GetTemplate();
  for (std::int32_t position = 0; position < database.GetRecordCount(); ++position) {
    const ZelDbRecord& record = database.GetRecord(position);
    sink = sink + Touch(record.Data()) + static_cast<std::size_t>(record.GetLeadingWord());
    for (std::int32_t field = 0; field < dbTemplate.GetFieldCount(); ++field)
      sink = sink + record.GetFieldText(field).size();
    Try([&] { sink = sink + (database.FindRecord(record, 0) != nullptr); });
    Try([&] { sink = sink + (database.FindRecord(record, dbTemplate.GetFieldCount() - 1) != nullptr); });
  }
  if (isDex) {
    Try([&] { database.ExpandRecordSize(); });
  } else {
    MakeIndexKeys(database);
  }
  Try([&] { database.Sort(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool prepared = PrepareFuzzing();
  static_cast<void>(prepared);
  if (size < 1) return 0;
  const bool isDex = (data[0] & 1) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t separator = rest.find(kSeparator);
  if (separator == std::string_view::npos) return 0;
  const std::span<const std::byte> templateText = AsBytes(data + 1, separator);
  const std::span<const std::byte> file = AsBytes(data + 1 + separator + kSeparator.size(),
                                                  rest.size() - separator - kSeparator.size());

  if (HoldsTooMuch(isDex, templateText, file)) return 0;

  MemoryPlatform os;
  os.Serve(TemplatePath(isDex, file), templateText);
  FileImage image(os);
  image.Attach(file.data(), static_cast<std::uint32_t>(file.size()), isDex ? "FUZZ.DEX" : "DATABASE\\FUZZ.DBD", 0);
  // Declared before `target`: records merged into it keep referring to this one's template.
  ZelDb database(os);
  try {
    database.Open(image);
  } catch (const LocatedException&) {
    return 0;
  }
  Exercise(database, isDex);
  // A merge of the file into a copy of itself loaded as a database: every change finds its
  // own record, so this reaches replacing and deleting through the key index.
  ZelDb target(os);
  FileImage targetImage(os);
  targetImage.Attach(file.data(), static_cast<std::uint32_t>(file.size()), "DATABASE\\FUZZ.DBD", 0);
  if (isDex) os.Serve("DATABASE\\FUZZ.DBT", templateText);
  Try([&] {
    target.Open(targetImage);
    target.Merge(database);
    target.Sort();
  });
  return 0;
}
