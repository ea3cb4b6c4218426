// Fuzzes the CSV reader and make-dex's conversion: reads the CSV text row by row, then converts
// it into DEX records against a template, as make-dex does.
//
// Input: the template's text, the separator kSeparator, then the CSV text. The CSV is handed
// over exactly as the fuzzer gives it, so a read past its end is a read past the mapping that
// make-dex reads from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DbLib/ZelDbTemplate.h"
#include "common/LocatedException.h"
#include "dbtool/text/CsvReader.h"
#include "dbtool/text/CsvToDex.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr std::string_view kSeparator("\0--csv--\0", 9);
// Each row holds a record of the template's size: larger records cost memory and time per row
// and check nothing that smaller ones do not.
constexpr std::int32_t kMaxRecordSize = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool prepared = PrepareFuzzing();
  static_cast<void>(prepared);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t separator = input.find(kSeparator);
  if (separator == std::string_view::npos) return 0;
  const std::size_t csvStart = separator + kSeparator.size();
  const std::span<const std::byte> csv = AsBytes(data + csvStart, size - csvStart);

  volatile std::size_t sink = 0;
  try {
    CsvReader reader(csv, "FUZZ.CSV");
    std::vector<std::string> cells;
    while (reader.NextRow(cells)) {
      sink = sink + static_cast<std::size_t>(reader.RowLine());
      for (std::size_t i = 0; i < cells.size(); ++i)
        sink = sink + cells[i].size() + static_cast<std::size_t>(reader.CellLine(i));
    }
  } catch (const LocatedException&) {
  }

  ZelDbTemplate dbTemplate;
  try {
    dbTemplate.LoadFromBytes(AsBytes(data, separator), "DATABASE\\FUZZ.DBT");
  } catch (const LocatedException&) {
    return 0;
  }
  if (dbTemplate.GetRecordSize() > kMaxRecordSize) return 0;
  try {
    const DexFileBuilder dex = DexFromCsv(csv, "FUZZ.CSV", dbTemplate, "FUZZ");
    sink = sink + static_cast<std::size_t>(dex.Count());
  } catch (const LocatedException&) {
  }
  return 0;
}
