// dump, make-dex and diff through the built binaries, on generated installations: the round
// trips a DEX author relies on, the CSV files make-dex refuses, and keys that stand twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/ErrorCodes.h"
#include "tests/support/ArchiveFiles.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"
#include "tests/dbtool/SampleSimulator.h"
#include "tools/SampleInstallation.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDbdHeaderSize = 56;
constexpr std::size_t kDexHeaderSize = 40;

std::uint32_t Load32(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | std::to_integer<std::uint32_t>(bytes.at(at + i));
  return value;
}

// A record file split by hand, so that the checks do not trust the code under test.
struct RecordFile {
  Bytes header;
  std::uint32_t recordSize = 0;
  std::vector<Bytes> records;  // in file order
};

RecordFile Split(const Bytes& file, std::size_t headerSize, std::size_t countAt, std::size_t sizeAt) {
  RecordFile split{Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(headerSize)), Load32(file, sizeAt), {}};
  const std::uint32_t count = Load32(file, countAt);
  EXPECT_EQ(file.size(), headerSize + std::size_t{count} * split.recordSize);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto start = file.begin() + static_cast<std::ptrdiff_t>(headerSize + i * split.recordSize);
    split.records.emplace_back(start, start + split.recordSize);
  }
  return split;
}
RecordFile SplitDbd(const Bytes& file) { return Split(file, kDbdHeaderSize, 16, 20); }
RecordFile SplitDex(const Bytes& file) { return Split(file, kDexHeaderSize, 36, 32); }

std::vector<Bytes> Sorted(std::vector<Bytes> records) {
  const auto text = [](const Bytes& record) {
    return std::string_view(reinterpret_cast<const char*>(record.data()), record.size());
  };
  std::sort(records.begin(), records.end(), [&](const Bytes& a, const Bytes& b) { return text(a) < text(b); });
  return records;
}

// Returns `count` with commas between groups of three digits.
std::string Grouped(std::size_t count) {
  std::string digits = std::to_string(count);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

// The line make-dex and diff print once they wrote `dex`, which holds `file`.
std::string WrittenLine(const RecordFile& file, const std::string& dex) {
  const auto deletions = static_cast<std::size_t>(std::count_if(
      file.records.begin(), file.records.end(), [](const Bytes& record) { return record.at(0) == std::byte{'*'}; }));
  return "Wrote " + Grouped(file.records.size()) + (file.records.size() == 1 ? " record (" : " records (") +
         Grouped(deletions) + (deletions == 1 ? " deletion) to " : " deletions) to ") + dex + "\n";
}

// The DBD header with its time stamp (bytes 12 to 15) zeroed.
Bytes WithoutTimeStamp(Bytes header) {
  std::fill(header.begin() + 12, header.begin() + 16, std::byte{0});
  return header;
}

Bytes DbdFile(const std::vector<Bytes>& records, std::uint32_t recordSize) {
  ByteBuilder file;
  file.Text("AIRPORT.DBD", 12).I32(0).U32(static_cast<std::uint32_t>(records.size())).U32(recordSize).Zeros(32);
  Bytes bytes = file.Get();
  for (const Bytes& record : records) bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

// Copies `from` over `to`. (MinGW's copy_file does not overwrite, whatever the options say.)
void ReplaceFile(const fs::path& from, const fs::path& to) {
  fs::remove(to);
  fs::copy_file(from, to);
}

// The sample installation with the paths and records these tests look at.
class Installation : public SampleSimulator {
 public:
  using SampleSimulator::SampleSimulator;

  fs::path System(const std::string& name) const { return Root() / "SYSTEM" / name; }
  fs::path Database(const std::string& name) const { return Root() / "DATABASE" / name; }
  // The records of DATABASE\<stem>.DBD as the archive holds them.
  RecordFile ArchivedDatabase(const std::string& stem) const {
    return SplitDbd(ArchiveFiles(System(stem + ".POD")).at("DATABASE\\" + stem + ".DBD"));
  }
};

// Every row of `csv` with the DEX dump's first column in front: "*" on the first row, empty on the others.
std::string WithDeletionColumn(const std::string& csv) {
  std::string withColumn = "*,";
  for (std::size_t at = 0; at < csv.size(); ++at) {
    withColumn += csv[at];
    // The sample's texts hold no line ends, so every CR LF ends a row.
    if (csv[at] == '\n' && at + 1 < csv.size()) withColumn += ',';
  }
  return withColumn;
}

// Dumps `stem`, makes a DEX of the dump, and checks that the DEX holds the database's records
// and dumps to the same CSV apart from the * column.
void ExpectDumpAndMakeDexRoundTrip(const Installation& sim, const std::string& stem) {
  SCOPED_TRACE(stem);
  const std::string csv = sim.Work(stem + ".csv"), dex = sim.Work(stem + ".DEX"), again = sim.Work(stem + "-again.csv");
  ASSERT_EQ(sim.RunDbTool({"dump", stem, "--out", csv}).exitStatus, 0);
  const ToolResult made = sim.RunDbTool({"make-dex", stem, csv, "--out", dex});
  ASSERT_EQ(made.exitStatus, 0) << made.standardOutput;

  const RecordFile database = sim.ArchivedDatabase(stem);
  const RecordFile dexFile = SplitDex(ReadFileBytes(dex));
  EXPECT_EQ(made.standardOutput, WrittenLine(dexFile, dex));
  EXPECT_EQ(dexFile.header, ByteBuilder()
                                .Text(stem + ".DBD", 32)
                                .U32(database.recordSize)
                                .U32(static_cast<std::uint32_t>(database.records.size()))
                                .Get());
  // The sample's texts are padded with zero bytes, so equal fields make equal records.
  EXPECT_TRUE(dexFile.records == database.records);

  ASSERT_EQ(sim.RunDbTool({"dump", dex, "--out", again}).exitStatus, 0);
  EXPECT_EQ(ReadFileText(again), WithDeletionColumn(ReadFileText(csv)));
}

// Merges the sample DEX of `stem` with -K, makes the DEX from the backup's database to the
// merged one, puts the installation back as it was and merges that DEX: the database must then
// hold the merged records again.
void ExpectDiffRoundTrip(const Installation& sim, const std::string& stem) {
  SCOPED_TRACE(stem);
  const ToolResult first = sim.RunMerge({"-K", sim.Sample().Dex(stem + ".DEX").path.string()});
  ASSERT_EQ(first.exitStatus, 0) << first.standardOutput;
  const RecordFile merged = SplitDbd(ReadFileBytes(sim.Database(stem + ".DBD")));

  const std::string dex = sim.Work(stem + "-update.DEX");
  const ToolResult diff = sim.RunDbTool({"diff", stem + ".zel", stem, "--out", dex});
  ASSERT_EQ(diff.exitStatus, 0) << diff.standardOutput;
  EXPECT_EQ(diff.standardOutput, WrittenLine(SplitDex(ReadFileBytes(dex)), dex));

  fs::remove_all(sim.Root() / "DATABASE");
  ReplaceFile(sim.System(stem + ".ZEL"), sim.System(stem + ".POD"));
  const ToolResult second = sim.RunMerge({"-K", dex});
  ASSERT_EQ(second.exitStatus, 0) << second.standardOutput;
  const RecordFile remade = SplitDbd(ReadFileBytes(sim.Database(stem + ".DBD")));
  EXPECT_EQ(WithoutTimeStamp(remade.header), WithoutTimeStamp(merged.header));
  EXPECT_TRUE(Sorted(remade.records) == Sorted(merged.records));
}

TEST(AuthoringTest, DumpThenMakeDexGivesEveryDatabasesRecords) {
  const Installation sim;
  for (const SampleArchive& archive : sim.Sample().Archives()) ExpectDumpAndMakeDexRoundTrip(sim, archive.stem);

  // Standard output gets the same text as --out. RunTool reads output as text, so on Windows
  // the CR LF row ends arrive as LF; the file shows them.
  const std::string file = ReadFileText(sim.Work("NAVAID.csv"));
  EXPECT_TRUE(file.starts_with("nkey,naid,nnam,ntyp,nfrq,nlat,nlon,nelv,nrng,nmag,nctr\r\nATLUS,ATL,Atlanta,5,116.9,"))
      << file;
  const ToolResult toOutput = sim.RunDbTool({"dump", "navaid"});
  EXPECT_EQ(toOutput.exitStatus, 0);
  const auto withoutCr = [](std::string text) {
    std::erase(text, '\r');
    return text;
  };
  EXPECT_EQ(withoutCr(toOutput.standardOutput), withoutCr(file));
}

TEST(AuthoringTest, DiffGivesTheDexThatRemakesTheNewDatabase) {
  const Installation sim;
  for (const SampleArchive& archive : sim.Sample().Archives()) ExpectDiffRoundTrip(sim, archive.stem);
}

TEST(AuthoringTest, WorldSizedWaypointsMakeTheSameRoundTrips) {
  SampleOptions world;
  world.waypoints = 300'000;
  const Installation sim(world);
  ExpectDumpAndMakeDexRoundTrip(sim, "WAYPOINT");
  ExpectDiffRoundTrip(sim, "WAYPOINT");
}

// The backup is read with its own template, so it can be dumped when the current archive is
// damaged, or a loose template describes other records.
TEST(AuthoringTest, DumpOfTheBackupNeedsNothingButTheBackup) {
  const Installation sim;
  const std::string before = sim.Work("before.csv");
  ASSERT_EQ(sim.RunDbTool({"dump", "airport", "--out", before}).exitStatus, 0);
  const ToolResult merge = sim.RunMerge({sim.DexPath("AIRPORT.DEX")});
  ASSERT_EQ(merge.exitStatus, 0) << merge.standardOutput;
  sim.Box().Write("sim/SYSTEM/AIRPORT.POD", "no archive at all");
  sim.Box().Write("sim/DATABASE/AIRPORT.DBT", "1\r\nakey,4,8,C,Key\r\n");

  const std::string backup = sim.Work("backup.csv");
  const ToolResult dump = sim.RunDbTool({"dump", "airport.zel", "--out", backup});
  ASSERT_EQ(dump.exitStatus, 0) << dump.standardOutput;
  EXPECT_EQ(ReadFileText(backup), ReadFileText(before));
}

// Tells whether `text` is UTF-8: every byte above 0x7F belongs to a sequence of a lead byte
// and as many continuation bytes as it announces, none overlong, no surrogate.
bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i)
      if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
    const auto second = static_cast<unsigned char>(length > 1 ? text[at + 1] : 0);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second >= 0x90))
      return false;
    at += length;
  }
  return true;
}

TEST(AuthoringTest, DumpWritesUtf8AndMakeDexGivesBackEveryByte) {
  const Installation sim;
  // Airport names (anam: 40 bytes at offset 20) that hold every byte but zero between them.
  std::vector<Bytes> records = sim.ArchivedDatabase("AIRPORT").records;
  records.resize(7);
  for (std::size_t r = 0; r < records.size(); ++r) {
    std::fill(records[r].begin() + 20, records[r].begin() + 60, std::byte{0});
    for (std::size_t i = 0; i < 37 && 1 + 37 * r + i <= 0xFF; ++i)
      records[r][20 + i] = static_cast<std::byte>(1 + 37 * r + i);
  }
  TempDir files;
  const auto recordSize = static_cast<std::uint32_t>(records[0].size());
  const std::string dbd = files.Write("AIRPORT.DBD", DbdFile(records, recordSize));

  ASSERT_EQ(sim.RunDbTool({"dump", dbd, "--out", files / "names.csv"}).exitStatus, 0);
  const std::string csv = ReadFileText(files.Path() / "names.csv");
  EXPECT_TRUE(IsUtf8(csv));
  for (const char* character : {"\xe2\x82\xac", "\xc2\x81", "\xc2\x9d", "\xc5\xb8", "\xc3\xbc", "\xc3\xbf"})
    EXPECT_NE(csv.find(character), std::string::npos) << testing::PrintToString(character);
  const ToolResult made = sim.RunDbTool({"make-dex", "airport", files / "names.csv", "--out", files / "NAMES.DEX"});
  ASSERT_EQ(made.exitStatus, 0) << made.standardOutput;
  EXPECT_TRUE(SplitDex(ReadFileBytes(files.Path() / "NAMES.DEX")).records == records);

  const ToolResult json = sim.RunDbTool({"dump", dbd, "--format", "json"});
  ASSERT_EQ(json.exitStatus, 0);
  EXPECT_TRUE(IsUtf8(json.standardOutput));
  EXPECT_NE(json.standardOutput.find("\"anam\": \"\\u0001\\u0002"), std::string::npos) << json.standardOutput;
}

TEST(AuthoringTest, ADeletionRowNeedsOnlyItsKey) {
  const Installation sim;
  TempDir files;
  // As a spreadsheet saves a dump with a row marked for deletion and its other cells cleared.
  files.Write("T.CSV", std::string_view("*,akey,anam,alat,alon,aelv\r\n*,KSFO,,,,\r\n,KNEW,New,1.5,-2,17\r\n"));
  const std::string dex = (files.Path() / "deep" / "er" / "T.DEX").string();  // folders that are not there yet
  const ToolResult made = sim.RunDbTool({"make-dex", "airport", files / "T.CSV", "--out", dex});
  ASSERT_EQ(made.exitStatus, 0) << made.standardOutput;
  EXPECT_EQ(made.standardOutput, "Wrote 2 records (1 deletion) to " + dex + "\n");
  const RecordFile file = SplitDex(ReadFileBytes(dex));
  ASSERT_EQ(file.records.size(), 2u);
  Bytes deletion(file.recordSize);
  deletion[0] = std::byte{'*'};  // over the leading word 1
  const std::string_view key = "KSFO";
  for (std::size_t i = 0; i < key.size(); ++i) deletion[4 + i] = static_cast<std::byte>(key[i]);
  EXPECT_EQ(file.records[0], deletion);
  EXPECT_EQ(file.records[1].at(20), std::byte{'N'});

  // A value in a deletion row is still converted strictly.
  files.Write("T.CSV", std::string_view("*,akey,aelv\n*,KSFO,high\n"));
  const ToolResult refused = sim.RunDbTool({"make-dex", "airport", files / "T.CSV", "--out", dex});
  EXPECT_EQ(refused.exitStatus, ErrorExitStatus(errors::kCsvBadValue)) << refused.standardOutput;
}

TEST(AuthoringTest, OutputFilesGoIntoFoldersMadeForThem) {
  const Installation sim;
  TempDir files;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"diff", "airport", "airport", "--out", (files.Path() / "diff" / "new" / "D.DEX").string()},
        {"dump", "airport", "--out", (files.Path() / "dump" / "new" / "A.csv").string()}}) {
    SCOPED_TRACE(arguments.front());
    const ToolResult result = sim.RunDbTool(arguments);
    ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
    EXPECT_TRUE(fs::is_regular_file(arguments.back()));
  }
}

TEST(AuthoringTest, DiffOfADatabaseWithItselfChangesNothing) {
  const Installation sim;
  const std::string dex = sim.Work("NONE.DEX");
  ASSERT_EQ(sim.RunDbTool({"diff", "airport", "AIRPORT", "--out", dex}).exitStatus, 0);
  const auto recordSize = static_cast<std::uint32_t>(sim.Sample().Archive("AIRPORT").recordSize);
  EXPECT_EQ(ReadFileBytes(dex), ByteBuilder().Text("AIRPORT.DBD", 32).U32(recordSize).U32(0).Get());
  const RecordFile before = sim.ArchivedDatabase("AIRPORT");
  const ToolResult merge = sim.RunMerge({"-K", dex});
  ASSERT_EQ(merge.exitStatus, 0) << merge.standardOutput;
  EXPECT_TRUE(SplitDbd(ReadFileBytes(sim.Database("AIRPORT.DBD"))).records == before.records);
}

TEST(AuthoringTest, MakeDexRefusesDamagedCsvFilesAndWritesNothing) {
  const struct {
    const char* what;
    const char* csv;
    std::uint32_t code;
    const char* where;  // how the message begins after the file's name
  } cases[] = {
      {"unknown column", "akey,anam,xnam\nKAAA,A,B\n", errors::kCsvBadColumn, "line 1, column 3: "},
      {"field named twice", "akey,anam,anam\nKAAA,A,B\n", errors::kCsvBadColumn, "line 1, column 3: "},
      {"no key column", "anam,aelv\nA,1\n", errors::kCsvBadColumn, "line 1: no column names the key field akey"},
      {"too many cells", "akey,anam\nKAAA,A\nKBBB,B,C\n", errors::kCsvCellCount, "line 3, column 3: "},
      {"too few cells", "akey,anam,aelv\nKAAA,A\n", errors::kCsvCellCount, "line 2, column 3: "},
      {"text too long", "akey,anam\nKAAAAAA,A\n", errors::kCsvBadValue, "line 2, column 1 (akey): "},
      {"integer out of range", "akey,aelv\nKAAA,2147483648\n", errors::kCsvBadValue, "line 2, column 2 (aelv): "},
      {"number that does not parse", "akey,alat\r\nKAAA,12.5.1\r\n", errors::kCsvBadValue, "line 2, column 2 (alat): "},
      {"bad value after good rows", "akey,aelv\nKAAA,1\n\nKBBB,2\nKCCC,x\n", errors::kCsvBadValue,
       "line 5, column 2 (aelv): "},
      {"record without a key", "aelv,akey\n1,KAAA\n2,\n", errors::kCsvNoKey, "line 3, column 2 (akey): "},
      {"deletion mark other than *", "*,akey\n-,KAAA\n", errors::kCsvBadValue, "line 2, column 1 (*): "},
      {"quote never closed", "akey,anam\nKAAA,\"open\nKBBB,B\n", errors::kCsvMalformed, "line 2, column 2: "},
      {"Latin-1 text", "akey,anam\nKAAA,Z\xfcrich\n", errors::kCsvBadValue,
       "line 2, column 2 (anam): byte 0xFC is not UTF-8"},
      {"a letter Windows-1252 lacks", "akey,anam\nKAAA,\xc5\x81odz\n", errors::kCsvBadValue,
       "line 2, column 2 (anam): U+0141 (\xc5\x81) is not in Windows-1252"},
  };
  const Installation sim;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir files;
    const std::string csv = files.Write("T.CSV", std::string_view(c.csv));
    const ToolResult result = sim.RunDbTool({"make-dex", "airport", csv, "--out", files / "T.DEX"});
    EXPECT_EQ(result.exitStatus, ErrorExitStatus(c.code));
    EXPECT_NE(result.standardOutput.find(csv + ", " + c.where), std::string::npos) << result.standardOutput;
    EXPECT_EQ(EntriesOf(files.Path()), std::vector<std::string>{"T.CSV"});
  }
}

// A report quoting a cell of any length arrives whole, its last line included.
TEST(AuthoringTest, AReportQuotingAHugeCellIsNotCut) {
  const Installation sim;
  TempDir files;
  const std::string cell(70'000, 'x');
  const std::string csv = files.Write("T.CSV", "akey," + cell + "\nKAAA,1\n");
  const ToolResult result = sim.RunDbTool({"make-dex", "airport", csv, "--out", files / "T.DEX"});
  EXPECT_EQ(result.exitStatus, ErrorExitStatus(errors::kCsvBadColumn));
  const std::string report = "An error has occurred:\n" + csv +
                             ", line 1, column 2: DATABASE\\AIRPORT.DBT has no field " + cell +
                             "\nError code 0x40102 in dbtool/text/CsvToDex.cpp, line ";
  EXPECT_TRUE(result.standardOutput.starts_with(report)) << result.standardOutput.substr(0, 200);
  EXPECT_TRUE(result.standardOutput.ends_with("\n")) << result.standardOutput.substr(report.size());
  EXPECT_EQ(EntriesOf(files.Path()), std::vector<std::string>{"T.CSV"});
}

TEST(AuthoringTest, WhereTheKeyCoversByteZeroNoRecordMayBeginWithAStar) {
  const Installation sim;
  // A loose template of the same record size with the key on the leading word: a '*' there
  // would change the key.
  const auto recordSize = static_cast<std::uint32_t>(sim.Sample().Archive("AIRPORT").recordSize);
  fs::create_directories(sim.Root() / "DATABASE");
  std::ofstream(sim.Database("AIRPORT.DBT"), std::ios::binary)
      << "2\r\nakey,0,10,C,Key\r\nanam,10," << recordSize - 10 << ",C,Name\r\n";
  std::vector<Bytes> allButFirst = sim.ArchivedDatabase("AIRPORT").records;
  allButFirst.erase(allButFirst.begin());
  TempDir files;
  const std::string newPath = files.Write("new/AIRPORT.DBD", DbdFile(allButFirst, recordSize));
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    const char* csv;
    std::uint32_t code;
  } cases[] = {
      {"deletion row", {"make-dex", "airport", files / "T.CSV"}, "*,akey\n*,KAAA\n", errors::kDeletionNotExpressible},
      {"record whose key begins with *", {"make-dex", "airport", files / "T.CSV"}, "akey,anam\n*KAA,A\n",
       errors::kRecordReadAsDeletion},
      {"diff that deletes a record", {"diff", "airport", newPath}, "", errors::kDeletionNotExpressible},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files.Write("T.CSV", std::string_view(c.csv));
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--out", files / "T.DEX"});
    const ToolResult result = sim.RunDbTool(arguments);
    EXPECT_EQ(result.exitStatus, ErrorExitStatus(c.code)) << result.standardOutput;
    EXPECT_FALSE(fs::exists(files / "T.DEX"));
  }
}

TEST(AuthoringTest, KeysThatStandTwiceAreChangedAsTheMergeFindsThem) {
  const Installation sim;
  const RecordFile airports = sim.ArchivedDatabase("AIRPORT");
  // Versions a to d of the first airport (one key), told apart by the first letter of its name
  // (field anam at offset 20), and a second airport that no version touches.
  const auto version = [&](char letter) {
    Bytes record = airports.records.at(0);
    record.at(20) = static_cast<std::byte>(letter);
    return record;
  };
  const auto records = [&](std::string_view letters) {
    std::vector<Bytes> list{airports.records.at(1)};
    for (const char letter : letters) list.push_back(version(letter));
    return list;
  };
  const struct {
    const char* oldVersions;
    const char* newVersions;
    bool reachable;
  } cases[] = {
      {"ab", "c", true},    // one deletion, then a replacement
      {"ab", "b", true},    // the first one deleted, the second kept as it is
      {"ab", "", true},     // two deletions
      {"abc", "dc", true},  // a deleted, b replaced by d
      {"aab", "ba", true},  // a deleted, a kept: b stands last in OLD
      {"a", "ab", false},   // a merge never adds a second record of a key
      {"", "aa", false},
      {"abc", "ad", false},  // c would stay
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.oldVersions) + " -> " + c.newVersions);
    const std::vector<Bytes> oldRecords = records(c.oldVersions), newRecords = records(c.newVersions);
    TempDir files;
    // The stem comes from the file's name.
    const std::string oldPath = files.Write("old/AIRPORT.DBD", DbdFile(oldRecords, airports.recordSize));
    const std::string newPath = files.Write("new/AIRPORT.DBD", DbdFile(newRecords, airports.recordSize));
    const ToolResult diff = sim.RunDbTool({"diff", oldPath, newPath, "--out", files / "D.DEX"});
    if (!c.reachable) {
      EXPECT_EQ(diff.exitStatus, ErrorExitStatus(errors::kDiffUnreachable)) << diff.standardOutput;
      EXPECT_FALSE(fs::exists(files / "D.DEX"));
      continue;
    }
    ASSERT_EQ(diff.exitStatus, 0) << diff.standardOutput;
    fs::create_directories(sim.Root() / "DATABASE");
    ReplaceFile(oldPath, sim.Database("AIRPORT.DBD"));
    const ToolResult merge = sim.RunMerge({"-K", files / "D.DEX"});
    ASSERT_EQ(merge.exitStatus, 0) << merge.standardOutput;
    EXPECT_TRUE(Sorted(SplitDbd(ReadFileBytes(sim.Database("AIRPORT.DBD"))).records) == Sorted(newRecords));
  }
}

}  // namespace
