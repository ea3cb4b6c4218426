// Makes the seed corpora of the fuzz harnesses from a default sample installation:
//   make-fuzz-seeds <directory>
// writes <directory>/<harness>/<name> for the harnesses pod_reader, dbt_parser, database,
// list_file and csv_dex.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "DbLib/ZelDbTemplate.h"
#include "DbLib/ZelDbdHeader.h"
#include "DbLib/ZelDexHeader.h"
#include "PodLib/PodFile.h"
#include "common/FileName.h"
#include "common/LocatedException.h"
#include "dbtool/text/CsvWriter.h"
#include "dbtool/text/FieldValues.h"
#include "tools/SampleInstallation.h"

namespace {

namespace fs = std::filesystem;

// Both separators begin and end with a NUL, so the length is given by hand: a view built from the
// bare literal would stop at the first NUL and be empty. Here that is 1 + 11 + 1 = 13 bytes, below
// 1 + 7 + 1 = 9. Change the number together with the text.
constexpr std::string_view kDatabaseSeparator("\0--records--\0", 13);
constexpr std::string_view kCsvSeparator("\0--csv--\0", 9);

// Replaces a seed of the same name. Binary mode keeps the line ends and NULs of the content as
// they are, and the temporary stream closes the file at the end of the statement.
void WriteSeed(const fs::path& directory, const std::string& name, std::string_view content) {
  fs::create_directories(directory);
  std::ofstream(directory / name, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Every entry of an archive by name.
std::map<std::string, std::string> ArchiveEntries(const fs::path& path) {
  PodFile archive;
  archive.Open(path.string());
  std::map<std::string, std::string> entries;
  for (int i = 0; i < archive.GetCount(); ++i) {
    const PodEntry entry = archive.GetEntry(i);
    // Name and data are copied into strings, so the map does not depend on the archive, which is
    // local to this function. Of two entries with one name the later wins.
    entries[std::string(entry.GetName())] =
        std::string(reinterpret_cast<const char*>(entry.GetData()), entry.GetSize());
  }
  return entries;
}

// Joins one input: the kind byte ('D' for a .DBD, 'E' for a DEX), the template, the separator,
// then the whole file with its header.
std::string DatabaseSeed(char kind, const std::string& templateText, const std::string& file) {
  return kind + templateText + std::string(kDatabaseSeparator) + file;
}

std::span<const std::byte> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

// The records of a database (.DBD) or DEX file as a dump writes them, a DEX's with the column
// "*", after the template and the separator: what make-dex reads back. Empty for a file whose
// records are not of the template's size.
std::string CsvSeed(const std::string& templateText, const std::string& file, bool isDex) {
  ZelDbTemplate dbTemplate;
  dbTemplate.LoadFromBytes(AsBytes(templateText), "DATABASE\\SEED.DBT");
  std::unique_ptr<ZelDbHeader> header;
  if (isDex) {
    header = std::make_unique<ZelDexHeader>();
  } else {
    header = std::make_unique<ZelDbdHeader>();
  }
  header->ReadFromMemory(AsBytes(file));
  const auto size = static_cast<std::size_t>(header->GetRecordSize());
  // Fields are cut from a record at the template's offsets, so a record of another size cannot be
  // dumped.
  if (header->GetRecordSize() != dbTemplate.GetRecordSize()) return {};
  CsvWriter csv;
  if (isDex) csv.Cell("*");
  for (const ZelDbTemplateEntry& field : dbTemplate.Entries()) csv.Cell(field.name);
  csv.EndRow();
  NumberDigits digits;
  for (std::int32_t i = 0; i < header->GetRecordCount(); ++i) {
    // Records follow the header without gaps: with records of 100 bytes, record 2 starts 200 bytes
    // after the header.
    const std::span<const std::byte> record =
        AsBytes(file).subspan(header->Size() + static_cast<std::size_t>(i) * size, size);
    // The first byte of a DEX record carries the mark. The cell is written even when empty, so
    // that the fields stay under their own headings.
    if (isDex) csv.Cell(record[0] == std::byte{'*'} ? "*" : "");
    for (const ZelDbTemplateEntry& field : dbTemplate.Entries()) csv.Cell(FormatField(record, field, digits));
    csv.EndRow();
  }
  return templateText + std::string(kCsvSeparator) + csv.TakeText();
}

// The archives are handled first because the DEX loop looks up their templates by stem; at()
// throws for a DEX whose database has no archive here.
void MakeSeeds(const fs::path& output) {
  const fs::path scratch = output / "installation";
  const SampleInstallation sample = SampleInstallation::Make(scratch);
  std::map<std::string, std::string> templates;  // by upper-case stem
  for (const SampleArchive& archive : sample.Archives()) {
    const std::string pod = ReadWhole(archive.path);
    WriteSeed(output / "pod_reader", archive.stem + ".POD", pod);
    const auto entries = ArchiveEntries(archive.path);
    const std::string& dbt = entries.at("DATABASE\\" + archive.stem + ".DBT");
    const std::string& dbd = entries.at("DATABASE\\" + archive.stem + ".DBD");
    templates[archive.stem] = dbt;
    WriteSeed(output / "dbt_parser", archive.stem + ".DBT", dbt);
    WriteSeed(output / "database", archive.stem + ".DBD", DatabaseSeed('D', dbt, dbd));
    WriteSeed(output / "csv_dex", archive.stem + ".DBD.CSV", CsvSeed(dbt, dbd, false));
  }
  std::string list;
  for (const SampleDex& dex : sample.DexFiles()) {
    std::string stem(Stem(dex.databaseName));
    // The keys of the map are in upper case. The cast to unsigned char is needed because toupper
    // is undefined for negative values.
    for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string dexFile = ReadWhole(dex.path);
    WriteSeed(output / "database", dex.fileName, DatabaseSeed('E', templates.at(stem), dexFile));
    if (const std::string seed = CsvSeed(templates.at(stem), dexFile, true); !seed.empty())
      WriteSeed(output / "csv_dex", dex.fileName + ".CSV", seed);
    // Each path gets leading blanks, trailing blanks, a CRLF and an empty line, so that the seed
    // already leads the reader through trimming and skipping.
    list += "  " + dex.path.string() + " \t\r\n\n";
  }
  WriteSeed(output / "list_file", "SAMPLE.TXT", list);
  constexpr char kSeparators[] = "A.DEX\r\nB.DEX\fC.DEX\0D.DEX\n\n\n  \t\v\n@E.DEX";
  // The text holds a NUL, so its length comes from the array, less the terminator that the
  // compiler adds.
  WriteSeed(output / "list_file", "SEPARATORS.TXT", std::string_view(kSeparators, sizeof kSeparators - 1));
  fs::remove_all(scratch);
}

}  // namespace

// Exits with 1 for wrong usage and 2 for a LocatedException, whose description goes to stderr.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-fuzz-seeds <directory>\n");
    return 1;
  }
  try {
    MakeSeeds(argv[1]);
  } catch (const LocatedException& error) {
    std::fprintf(stderr, "%s\n", error.Describe().c_str());
    return 2;
  }
  return 0;
}
