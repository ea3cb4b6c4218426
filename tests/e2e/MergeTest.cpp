// Runs the built tool on generated installations and checks its output, its exit status and
// every file it leaves in SYSTEM and DATABASE.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "PodLib/FileImage.h"
#include "PodLib/PodWriter.h"
#include "common/ErrorCodes.h"
#include "platform/ExitStatus.h"
#include "tests/support/ArchiveFiles.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"
#include "tools/SampleInstallation.h"

namespace {

namespace fs = std::filesystem;

// The order counts: the first merge test appends one "Creating index file" line per entry and
// compares the whole list, so these names must stand in the order in which the tool builds the
// indexes.
constexpr const char* kAirportIndexFiles[] = {"AIRPORT.DBI",  "APRTCTRY.DBI", "APRTFAA.DBI", "APRTNAME.DBI",
                                              "APRTGLOB.DBI", "APRTSTAT.DBI", "APRTICAO.DBI"};

// A fresh sample installation in a temporary directory, and runs of the tool on it.
class Installation {
 public:
  Installation() : sample_(SampleInstallation::Make(box_.Path() / "sim")) {}

  // The simulator directory as the tool prints it.
  std::string Prefix() const { return PrintedSimulatorDirectory((box_.Path() / "sim").string()); }
  // Spelled with upper-case SYSTEM and DATABASE by the helpers below, so after a test renames a
  // folder on a case-sensitive file system they no longer lead to it. An empty name gives the
  // folder itself, which two tests rely on for listing and creating it.
  fs::path Root() const { return box_.Path() / "sim"; }
  fs::path System(const std::string& name) const { return Root() / "SYSTEM" / name; }
  fs::path Database(const std::string& name) const { return box_.Path() / "sim" / "DATABASE" / name; }
  std::string Dex(std::string_view fileName) const { return sample_.Dex(fileName).path.string(); }
  const SampleInstallation& Sample() const { return sample_; }

  // Each call starts the tool anew on the same directory, so a second run sees what the first one
  // left. The settings folder is placed inside the box to keep the user's own stored configuration
  // out of the result.
  ToolResult Run(std::vector<std::string> arguments) const {
    ToolRun run;
    run.arguments = std::move(arguments);
    run.simulatorDirectory = (box_.Path() / "sim").string();
    run.environment["XDG_CONFIG_HOME"] = box_ / "config";
    return RunTool(KALVORETH_BINARY, run);
  }

 private:
  // Members are initialized in declaration order, and the constructor builds the sample under this
  // directory's path, so the directory has to stay declared before the sample.
  TempDir box_;
  SampleInstallation sample_;
};

// The lines of `output` without the per-record ones, whose number the sample's expectations give.
std::vector<std::string> StepLines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);) {
    // "Record " alone could begin other messages, so that line is dropped only if its ending
    // matches too. Lines such as "Replacing runway key " pass through, which matters to tests that
    // index into the result.
    if (line.starts_with("Adding record ") || line.starts_with("Replacing record ") ||
        line.starts_with("Deleting record ") ||
        (line.starts_with("Record ") && line.ends_with(" already deleted.")))
      continue;
    lines.push_back(line);
  }
  return lines;
}

// The prefix must match at the start of a line, and callers keep its trailing space: "Adding
// record " counts records, while "Adding to database" is left out.
int CountLines(const std::string& output, std::string_view prefix) {
  int count = 0;
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);) count += line.starts_with(prefix) ? 1 : 0;
  return count;
}

// The keys (field 0, a text at offset 4) of a database file's records, in file order.
std::vector<std::string> KeysOf(const Bytes& database) {
  // Assembles a little-endian word from its highest byte down, whatever the host's byte order: the
  // bytes 02 01 00 00 give 0x0102, or 258. A file too short for the word makes at() throw, which
  // fails the test instead of reading past the end.
  const auto load = [&](std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | std::to_integer<std::uint32_t>(database.at(offset + i));
    return value;
  };
  // The record count is at offset 16, the record size at 20, and the records start at 56. The
  // CUSTOM.DBD built in the last test shows the sum: 12 bytes of name and 4 of a word reach 16,
  // two words reach 24, and 32 zeros reach 56.
  const std::uint32_t count = load(16);
  const std::uint32_t size = load(20);
  std::vector<std::string> keys;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string key;
    // The key starts after the record's leading word and ends at the first zero byte or at the
    // record's end. With 12-byte records the first key lies in 60 to 67 and the second in 72 to
    // 79. The bounds-checked at() in the condition runs before the unchecked read in the body.
    for (std::size_t at = 56 + i * size + 4; at < 56 + (i + 1) * size && database.at(at) != std::byte{0};
         ++at)
      key += static_cast<char>(database[at]);
    keys.push_back(key);
  }
  return keys;
}

// Checks a merged database's keys: sorted as text, with the added keys and without the deleted ones.
void ExpectMergedKeys(const std::vector<std::string>& keys, const SampleDex& dex) {
  // The exact count is what catches a duplicated record, because is_sorted accepts equal
  // neighbours and the searches below only ask whether a key occurs at all.
  EXPECT_EQ(static_cast<int>(keys.size()), dex.recordsAfterMerge);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  for (const std::string& key : dex.addedKeys)
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
  for (const std::string& key : dex.deletedKeys)
    EXPECT_EQ(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
}

TEST(MergeTest, FirstAndSecondMergeReplaceTheArchiveAndKeepTheFirstBackup) {
  const Installation sim;
  // Has to be read before the first run, which replaces this archive; both backup checks below
  // compare with these bytes.
  const Bytes original = ReadFileBytes(sim.System("AIRPORT.POD"));
  const SampleDex& dex = sim.Sample().Dex("AIRPORT.DEX");

  const ToolResult first = sim.Run({sim.Dex("AIRPORT.DEX")});
  ASSERT_EQ(first.exitStatus, 0) << first.standardOutput;
  // The complete sequence of steps, compared line by line, so an extra, missing or reordered step
  // fails. The printed directory already ends in a separator, hence the folder names are appended
  // to it directly.
  std::vector<std::string> expected = {"Adding to database DATABASE\\AIRPORT.DBD",
                                       "Rebuilding Airport index"};
  for (const char* index : kAirportIndexFiles)
    expected.push_back("Creating index file " + sim.Prefix() + "DATABASE\\" + index);
  expected.push_back("Building AIRPORT");
  expected.push_back("Backing up " + sim.Prefix() + "SYSTEM\\AIRPORT.POD to " + sim.Prefix() +
                     "SYSTEM\\AIRPORT.ZEL");
  expected.push_back("Database merge successful!");
  EXPECT_EQ(StepLines(first.standardOutput), expected);
  EXPECT_EQ(CountLines(first.standardOutput, "Adding record "), static_cast<int>(dex.addedKeys.size()));
  EXPECT_EQ(CountLines(first.standardOutput, "Replacing record "), static_cast<int>(dex.replacedKeys.size()));
  EXPECT_EQ(CountLines(first.standardOutput, "Deleting record "), static_cast<int>(dex.deletedKeys.size()));

  const std::map<std::string, Bytes> archive = ArchiveFiles(sim.System("AIRPORT.POD"));
  ASSERT_TRUE(archive.contains("DATABASE\\AIRPORT.DBD"));
  ASSERT_TRUE(archive.contains("DATABASE\\AIRPORT.DBT"));
  for (const char* index : kAirportIndexFiles)
    EXPECT_TRUE(archive.contains(std::string("DATABASE\\") + index)) << index;
  ExpectMergedKeys(KeysOf(archive.at("DATABASE\\AIRPORT.DBD")), dex);
  EXPECT_EQ(ReadFileBytes(sim.System("AIRPORT.ZEL")), original);
  // Without -K nothing temporary or loose may remain: the new archive has taken its final name,
  // and the packed database files are gone from DATABASE.
  EXPECT_FALSE(fs::exists(sim.System("AIRPORT.TMP")));
  EXPECT_FALSE(fs::exists(sim.Database("AIRPORT.DBD")));
  EXPECT_FALSE(fs::exists(sim.Database("AIRPORT.DBI")));

  // Merging again replaces every record it added; the backup stays the archive from before.
  const ToolResult second = sim.Run({sim.Dex("AIRPORT.DEX")});
  ASSERT_EQ(second.exitStatus, 0) << second.standardOutput;
  // No backup step may appear now, since AIRPORT.ZEL exists; writing it again would put the merged
  // archive in place of the original. The same expected keys still hold below, because replacing
  // records leaves the count alone and the deleted keys are already absent.
  EXPECT_EQ(CountLines(second.standardOutput, "Backing up "), 0);
  EXPECT_EQ(CountLines(second.standardOutput, "Adding record "), 0);
  EXPECT_EQ(ReadFileBytes(sim.System("AIRPORT.ZEL")), original);
  EXPECT_FALSE(fs::exists(sim.System("AIRPORT.TMP")));
  ExpectMergedKeys(KeysOf(ArchiveFiles(sim.System("AIRPORT.POD")).at("DATABASE\\AIRPORT.DBD")), dex);
}

TEST(MergeTest, KeepFilesLeavesTheCompleteDatabaseLoose) {
  const Installation sim;
  const ToolResult result = sim.Run({"-K", sim.Dex("AIRPORT.DEX")});
  ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
  const std::map<std::string, Bytes> archive = ArchiveFiles(sim.System("AIRPORT.POD"));
  // The elements are std::string and not const char* so that the archive name can be formed with
  // +. The list is the database, its template and the seven index files, each of which must equal
  // its packed copy byte for byte.
  for (const std::string name : {"AIRPORT.DBD", "AIRPORT.DBT", "AIRPORT.DBI", "APRTCTRY.DBI", "APRTFAA.DBI",
                                 "APRTNAME.DBI", "APRTGLOB.DBI", "APRTSTAT.DBI", "APRTICAO.DBI"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(sim.Database(name)));
    EXPECT_EQ(ReadFileBytes(sim.Database(name)), archive.at("DATABASE\\" + name));
  }
}

TEST(MergeTest, ASecondDexForTheSameDatabaseMergesIntoTheFirstOnesResult) {
  // The two variants give the second DEX a different start: without -K the first merge's loose
  // files have been removed and its result is in the archive, while with -K the loose files are
  // still there as well. Each pass needs a fresh installation, or the backup left by the first
  // would spoil the count of one below.
  for (const bool keepFiles : {false, true}) {
    SCOPED_TRACE(keepFiles ? "-K" : "without -K");
    const Installation sim;
    const SampleDex& first = sim.Sample().Dex("AIRPORT.DEX");
    const SampleDex& second = sim.Sample().Dex(kAirportShortRecordsDex);
    std::vector<std::string> arguments = {"-S", sim.Dex("AIRPORT.DEX"), sim.Dex(kAirportShortRecordsDex)};
    if (keepFiles) arguments.push_back("-K");
    const ToolResult result = sim.Run(arguments);
    ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
    EXPECT_EQ(CountLines(result.standardOutput, "Backing up "), 1);
    EXPECT_EQ(CountLines(result.standardOutput, "Database merge successful!"), 2);
    const std::vector<std::string> keys =
        KeysOf(ArchiveFiles(sim.System("AIRPORT.POD")).at("DATABASE\\AIRPORT.DBD"));
    const int original = sim.Sample().Archive("AIRPORT").recordCount;
    // Each expected count starts from the original archive, so adding them counts the original
    // records twice. With 10 original records, 12 after the first DEX alone and 11 after the
    // second alone, the result is 12 + 11 - 10 = 13. This holds as long as the two DEX files do
    // not add or delete the same keys.
    EXPECT_EQ(static_cast<int>(keys.size()), first.recordsAfterMerge + second.recordsAfterMerge - original);
    for (const SampleDex* dex : {&first, &second}) {
      for (const std::string& key : dex->addedKeys)
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end());
      for (const std::string& key : dex->deletedKeys)
        EXPECT_EQ(std::find(keys.begin(), keys.end(), key), keys.end());
    }
  }
}

TEST(MergeTest, EachFileReadsWhatTheArchivesHoldOnceTheFileBeforeItIsInPlace) {
  // The files after the first are read while its archive is packed. Here that archive also holds
  // a NAVAID.DBD of no records, ahead of NAVAID.POD's in the search; the rebuilt archive packs
  // only AIRPORT's own files, so the navaid merge must read NAVAID.POD's, as it does when the
  // files are merged one run at a time, whether it comes next or after the next.
  for (const std::vector<std::string>& dexFiles : {std::vector<std::string>{"AIRPORT.DEX", "NAVAID.DEX"},
                                                   std::vector<std::string>{"AIRPORT.DEX", "COMM.DEX", "NAVAID.DEX"}}) {
    SCOPED_TRACE(dexFiles.size());
    const Installation sim;
    std::map<std::string, Bytes> airportFiles = ArchiveFiles(sim.System("AIRPORT.POD"));
    Bytes emptyNavaids = ArchiveFiles(sim.System("NAVAID.POD")).at("DATABASE\\NAVAID.DBD");
    emptyNavaids.resize(56);
    std::fill(emptyNavaids.begin() + 16, emptyNavaids.begin() + 20, std::byte{0});  // the record count
    airportFiles["DATABASE\\NAVAID.DBD"] = emptyNavaids;
    {
      PodWriter writer;
      writer.InitPod3("Airport database", 1000, 1000, "test", "test");
      std::vector<FileImage> images(airportFiles.size());
      std::size_t i = 0;
      for (const auto& [name, bytes] : airportFiles) {
        images[i].Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()), name, 0);
        writer.AddFile(images[i++]);
      }
      writer.Write(sim.System("AIRPORT.POD").string());
    }

    std::vector<std::string> arguments;
    for (const std::string& dex : dexFiles) arguments.push_back(sim.Dex(dex));
    const ToolResult result = sim.Run(arguments);
    ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
    EXPECT_FALSE(ArchiveFiles(sim.System("AIRPORT.POD")).contains("DATABASE\\NAVAID.DBD"));
    ExpectMergedKeys(KeysOf(ArchiveFiles(sim.System("NAVAID.POD")).at("DATABASE\\NAVAID.DBD")),
                     sim.Sample().Dex("NAVAID.DEX"));
  }
}

TEST(MergeTest, AFileMergedAheadMergesIntoWhatTheFileBeforeItWrites) {
  // Read while the navaid archive is packed, before the first airport merge is written.
  const Installation sim;
  const ToolResult result = sim.Run({sim.Dex("NAVAID.DEX"), sim.Dex("AIRPORT.DEX"), sim.Dex("AIRPORT.DEX")});
  ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
  const SampleDex& navaids = sim.Sample().Dex("NAVAID.DEX");
  const SampleDex& airports = sim.Sample().Dex("AIRPORT.DEX");
  const auto count = [](const std::vector<std::string>& keys) { return static_cast<int>(keys.size()); };
  // The second airport merge replaces what the first one added and finds deleted what it deleted.
  EXPECT_EQ(CountLines(result.standardOutput, "Adding record "), count(navaids.addedKeys) + count(airports.addedKeys));
  EXPECT_EQ(CountLines(result.standardOutput, "Replacing record "),
            count(navaids.replacedKeys) + 2 * count(airports.replacedKeys) + count(airports.addedKeys));
  EXPECT_EQ(CountLines(result.standardOutput, "Deleting record "),
            count(navaids.deletedKeys) + count(airports.deletedKeys));
  ExpectMergedKeys(KeysOf(ArchiveFiles(sim.System("AIRPORT.POD")).at("DATABASE\\AIRPORT.DBD")), airports);
}

TEST(MergeTest, AFileThatCannotBeReadStopsTheRunOnceTheFilesBeforeItAreInPlace) {
  // Read while the archive before it is packed, it fails where and as it would at its turn.
  const Installation sim;
  const std::string missing = (sim.Root() / "DEX" / "MISSING.DEX").string();
  const ToolResult result = sim.Run({sim.Dex("AIRPORT.DEX"), missing, sim.Dex("NAVAID.DEX")});
  EXPECT_EQ(result.exitStatus, platform::ExitStatusForError(platform::kErrorFileNotFound));
  const std::vector<std::string> lines = StepLines(result.standardOutput);
  const auto success = std::find(lines.begin(), lines.end(), "Database merge successful!");
  ASSERT_NE(success, lines.end()) << result.standardOutput;
  ASSERT_EQ(lines.end() - success, 4) << result.standardOutput;
  EXPECT_EQ(success[1], "An error has occurred:");
  EXPECT_EQ(success[2], "Unable to open " + missing);
  EXPECT_TRUE(success[3].starts_with("Error code 0x2 in ")) << success[3];
  EXPECT_TRUE(fs::exists(sim.System("AIRPORT.ZEL")));
  EXPECT_FALSE(fs::exists(sim.System("NAVAID.ZEL")));
}

TEST(MergeTest, RoutesHaveNoIndexStep) {
  const Installation sim;
  const ToolResult result = sim.Run({sim.Dex("ATSROUTE.DEX")});
  ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
  // Goes straight from adding to building, with no "Rebuilding" or "Creating index file" line
  // between; the archive's two entries confirm that no index was packed.
  EXPECT_EQ(StepLines(result.standardOutput),
            (std::vector<std::string>{"Adding to database DATABASE\\ATSROUTE.DBD", "Building ATSROUTE",
                                      "Backing up " + sim.Prefix() + "SYSTEM\\ATSROUTE.POD to " +
                                          sim.Prefix() + "SYSTEM\\ATSROUTE.ZEL",
                                      "Database merge successful!"}));
  const std::map<std::string, Bytes> archive = ArchiveFiles(sim.System("ATSROUTE.POD"));
  EXPECT_EQ(archive.size(), 2u);
  ExpectMergedKeys(KeysOf(archive.at("DATABASE\\ATSROUTE.DBD")), sim.Sample().Dex("ATSROUTE.DEX"));
}

TEST(MergeTest, LowerCaseDatabaseNamesAndFileNamesWork) {
  const Installation sim;
  // Every name on disk in lower case, as a copy from a case-insensitive file system may leave it.
  fs::rename(sim.System("COMM.POD"), sim.System("comm.pod"));
  // The file is renamed before its folder, because the helper's path through upper-case SYSTEM
  // would not resolve afterwards on a case-sensitive file system. For the same reason the test
  // builds its own path to the folder from here on.
  fs::rename(sim.Root() / "SYSTEM", sim.Root() / "system");
  const ToolResult result = sim.Run({sim.Dex(kCommLowerCaseDex)});
  ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
  EXPECT_EQ(StepLines(result.standardOutput).front(), "Adding to database DATABASE\\comm.dbd");
  EXPECT_EQ(CountLines(result.standardOutput, "Rebuilding Comm index"), 1);
  const fs::path system = sim.Root() / "system";
  // Names as stored: on Windows every lookup ignores case, so exists() cannot tell them apart.
  // The new archive replaces the old one in one step, under the name the old one had.
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(system))
    names.push_back(entry.path().filename().string());
  EXPECT_NE(std::find(names.begin(), names.end(), "COMM.ZEL"), names.end());
  const auto isArchive = [](const std::string& name) { return name == "comm.pod" || name == "COMM.POD"; };
  // On a case-sensitive file system a new COMM.POD could end up beside an old comm.pod, and this
  // count would then be 2. It is an assertion because the search below dereferences its result
  // unchecked.
  ASSERT_EQ(std::count_if(names.begin(), names.end(), isArchive), 1);
  const std::map<std::string, Bytes> archive =
      ArchiveFiles(system / *std::find_if(names.begin(), names.end(), isArchive));
  EXPECT_TRUE(archive.contains("DATABASE\\COMMGLOB.DBI"));
  ExpectMergedKeys(KeysOf(archive.at("DATABASE\\COMM.DBD")), sim.Sample().Dex(kCommLowerCaseDex));
}

TEST(MergeTest, AFailedIndexStepLeavesTheArchiveAndTheNextRunMergesIntoTheLooseState) {
  const Installation sim;
  const Bytes original = ReadFileBytes(sim.System("AIRPORT.POD"));
  // A directory where an index file must go makes its move into place fail.
  fs::create_directories(sim.Database("APRTGLOB.DBI"));
  const ToolResult failed = sim.Run({sim.Dex("AIRPORT.DEX")});
  EXPECT_NE(failed.exitStatus, 0);
  EXPECT_NE(failed.standardOutput.find("An error has occurred:\nUnable to write to " + sim.Prefix() +
                                       "DATABASE\\APRTGLOB.DBI\n"),
            std::string::npos)
      << failed.standardOutput;
  EXPECT_EQ(ReadFileBytes(sim.System("AIRPORT.POD")), original);
  EXPECT_FALSE(fs::exists(sim.System("AIRPORT.ZEL")));
  EXPECT_TRUE(fs::exists(sim.Database("AIRPORT.DBD")));

  // Removes the directory only while it is empty; if the failed run had put something into it,
  // this would throw and fail the test.
  fs::remove(sim.Database("APRTGLOB.DBI"));
  const ToolResult rerun = sim.Run({sim.Dex("AIRPORT.DEX")});
  ASSERT_EQ(rerun.exitStatus, 0) << rerun.standardOutput;
  EXPECT_EQ(CountLines(rerun.standardOutput, "Adding record "), 0);  // found by key in the loose database
  ExpectMergedKeys(KeysOf(ArchiveFiles(sim.System("AIRPORT.POD")).at("DATABASE\\AIRPORT.DBD")),
                   sim.Sample().Dex("AIRPORT.DEX"));
  // The backup is first made by the rerun, and still equals the original because the failed run
  // never touched the archive.
  EXPECT_EQ(ReadFileBytes(sim.System("AIRPORT.ZEL")), original);
}

TEST(MergeTest, AnIndexFileThatCannotBeMadeStopsTheStepWithTheFilesBeforeItWritten) {
  // A loose template whose latitude is an integer: the fifth index file, APRTGLOB.DBI, keys by
  // latitude and longitude, and its keys cannot be made; the four before it can. Files are made
  // ahead of their turn, so this holds them to the order of making and writing one by one.
  const Installation sim;
  const Bytes original = ReadFileBytes(sim.System("AIRPORT.POD"));
  const Bytes dbt = ArchiveFiles(sim.System("AIRPORT.POD")).at("DATABASE\\AIRPORT.DBT");
  std::string text(reinterpret_cast<const char*>(dbt.data()), dbt.size());
  const std::size_t latitude = text.find("alat,90,8,D,");
  ASSERT_NE(latitude, std::string::npos) << text;
  text.replace(latitude, 12, "alat,90,8,I,");
  fs::create_directories(sim.Database(""));
  ASSERT_TRUE(std::ofstream(sim.Database("AIRPORT.DBT"), std::ios::binary) << text);

  const ToolResult failed = sim.Run({sim.Dex("AIRPORT.DEX")});
  EXPECT_EQ(failed.exitStatus, platform::ExitStatusForError(errors::kInvalidCoordinateField));
  const std::vector<std::string> lines = StepLines(failed.standardOutput);
  const auto report = std::find(lines.begin(), lines.end(), "An error has occurred:");
  ASSERT_NE(report, lines.end()) << failed.standardOutput;
  ASSERT_LT(report + 1, lines.end());
  EXPECT_EQ(report[1], "alat is not a valid latitude");
  ASSERT_GT(report - lines.begin(), 0);
  EXPECT_EQ(report[-1], "Creating index file " + sim.Prefix() + "DATABASE\\APRTGLOB.DBI");
  for (std::size_t i = 0; i < std::size(kAirportIndexFiles); ++i) {
    SCOPED_TRACE(kAirportIndexFiles[i]);
    EXPECT_EQ(fs::exists(sim.Database(kAirportIndexFiles[i])), i < 4);
    EXPECT_EQ(CountLines(failed.standardOutput, "Creating index file " + sim.Prefix() + "DATABASE\\" +
                                                    kAirportIndexFiles[i]),
              i <= 4 ? 1 : 0);
  }
  EXPECT_EQ(ReadFileBytes(sim.System("AIRPORT.POD")), original);
}

TEST(MergeTest, AllConversionsOnAVantra1RunwayDex) {
  const Installation sim;
  const SampleDex& dex = sim.Sample().Dex(kRunwayVantra1Dex);
  const ToolResult result = sim.Run({"-1", dex.path.string()});
  ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
  const std::vector<std::string> lines = StepLines(result.standardOutput);
  // Guards the two indexed reads below. Their positions also fix the order: the record size is
  // converted before the runway keys are matched.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("Modified record size of " + dex.path.string() + " from ")) << lines[0];
  EXPECT_EQ(lines[1], "Checking runway DB for mismatches, may take a while...");
  EXPECT_EQ(CountLines(result.standardOutput, "Replacing runway key "), dex.runwayKeyChanges);
  EXPECT_EQ(CountLines(result.standardOutput, "Saved " + dex.path.string() + " with new record keys"), 1);
  ExpectMergedKeys(KeysOf(ArchiveFiles(sim.System("RUNWAY.POD")).at("DATABASE\\RUNWAY.DBD")), dex);
}

// The names of the entries of `directory`, sorted; none when it is missing.
std::vector<std::string> NamesIn(const fs::path& directory) {
  std::vector<std::string> names;
  // Iterating over a missing directory would throw. Sorting afterwards is needed because directory
  // order is unspecified and the callers compare whole lists.
  if (!fs::is_directory(directory)) return names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A run that was killed leaves the temporaries of the files it was writing. The next run
// removes those of each file it writes (a link among them goes, not what it points at), and
// nothing else: afterwards the installation holds the files of a run on a clean one, and the
// user's own files of similar names.
TEST(MergeTest, ARunRemovesTheTemporariesThatAnInterruptedRunLeftOfWhatItWrites) {
  const Installation clean;
  const Installation sim;
  const fs::path dexFolder = fs::path(sim.Dex(kAirportShortRecordsDex)).parent_path();
  const fs::path system = sim.Root() / "SYSTEM";
  const fs::path database = sim.Root() / "DATABASE";
  fs::create_directories(database);
  // Covers each place the run writes to: DATABASE, SYSTEM and, because -S rewrites the DEX, the
  // DEX folder. The lower-case entry requires the match to ignore case.
  const fs::path leftovers[] = {
      database / "AIRPORT.DBD.1.NEW", database / "aprtname.dbi.12.new",      system / "AIRPORT.TMP",
      system / "AIRPORT.TMP.1.NEW",   dexFolder / "AIRPORT_SHORT.DEX.2.NEW",
  };
  // Not of the pattern, or of a file the run does not write.
  const fs::path others[] = {
      database / "AIRPORT.DBD.NEW",    database / "AIRPORT.DBD.01.NEW", database / "AIRPORT.DBD.1.NEW.TXT",
      database / "NAVAID.DBD.1.NEW",   system / "NAVAID.TMP",           system / "AIRPORT.POD.X.NEW",
      dexFolder / "AIRPORT.DEX.1.NEW",
  };
  // Each stream is a temporary that closes at the end of its statement, so the contents are on
  // disk before the tool starts.
  for (const fs::path& path : leftovers) std::ofstream(path) << "left by a killed run";
  for (const fs::path& path : others) std::ofstream(path) << "the user's";
  // Where links can be made, one among the leftovers points at a file outside.
  TempDir outside;
  const std::string victim = outside.Write("VICTIM.DBI", "not the tool's");
  std::error_code noLinks;
  // The error_code overload does not throw where links are not permitted. The test then goes on
  // without the link, and the check that it is gone holds trivially.
  fs::create_symlink(victim, database / "APRTICAO.DBI.1.NEW", noLinks);

  for (const Installation* run : {&clean, &sim}) {
    // Each installation gets its own DEX, since the run rewrites that file; the two rewritten
    // copies are compared at the end.
    const ToolResult result = run->Run({"-S", run->Dex(kAirportShortRecordsDex)});
    ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
  }
  // Asks about the name itself instead of following a link, so a link that remained would count
  // even if its target were gone.
  for (const fs::path& path : leftovers) EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
  EXPECT_FALSE(fs::exists(fs::symlink_status(database / "APRTICAO.DBI.1.NEW")));
  for (const fs::path& path : others) EXPECT_EQ(ReadFileText(path), "the user's") << path;
  EXPECT_EQ(ReadFileText(victim), "not the tool's");
  // Every name that a run on a clean installation leaves, and the user's files.
  const auto expectedNames = [&](const fs::path& folder, const fs::path& cleanFolder) {
    // For the DEX folder, for instance, this is the clean run's list plus AIRPORT.DEX.1.NEW.
    // Parent paths are compared as written, which works because the user's files were built from
    // the same folder paths that are passed in.
    std::vector<std::string> names = NamesIn(cleanFolder);
    for (const fs::path& path : others)
      if (path.parent_path() == folder) names.push_back(path.filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  for (const char* folder : {"SYSTEM", "DATABASE"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(NamesIn(sim.Root() / folder), expectedNames(sim.Root() / folder, clean.Root() / folder));
  }
  EXPECT_EQ(NamesIn(dexFolder),
            expectedNames(dexFolder, fs::path(clean.Dex(kAirportShortRecordsDex)).parent_path()));
  EXPECT_EQ(ReadFileBytes(sim.Dex(kAirportShortRecordsDex)),
            ReadFileBytes(clean.Dex(kAirportShortRecordsDex)));
}

TEST(MergeTest, ADatabaseOutsideTheKnownEightStaysLooseInDatabase) {
  const Installation sim;
  // Holds every file of SYSTEM by path with its bytes, so comparing the two maps at the end shows
  // an added, removed or altered archive alike.
  std::map<fs::path, Bytes> system;
  for (const fs::directory_entry& entry : fs::directory_iterator(sim.System("")))
    system[entry.path()] = ReadFileBytes(entry.path());
  // An output stream does not create missing folders; without this the two files below might
  // silently not be written.
  fs::create_directories(sim.Database(""));
  // A template and a database of one record, keyed by an 8-character text after the leading word.
  std::ofstream(sim.Database("CUSTOM.DBT")) << "1\nukey,4,8,C,\n";
  ByteBuilder database;
  // One record of 12 bytes follows the 56-byte header: the word 1 and the 8-byte key "OLD", 68
  // bytes in all. The DEX below carries a record of the same size, its last word and the key
  // "NEW".
  database.Text("CUSTOM.DBD", 12).I32(0).I32(1).I32(12).Zeros(32).I32(1).Text("OLD", 8);
  TempDir dexBox;
  const std::string dex = dexBox.Write(
      "custom.dex", ByteBuilder().Text("CUSTOM.DBD", 32).I32(12).I32(1).I32(1).Text("NEW", 8).Get());
  std::ofstream(sim.Database("CUSTOM.DBD"), std::ios::binary)
      .write(reinterpret_cast<const char*>(database.Get().data()),
             static_cast<std::streamsize>(database.Size()));

  const ToolResult result = sim.Run({dex});
  ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
  // The entire output is compared, so a building, indexing or backup step for this database would
  // fail here. The banner does not appear because it goes to standard error.
  EXPECT_EQ(result.standardOutput,
            "Adding to database DATABASE\\CUSTOM.DBD\nAdding record NEW\n"
            "CUSTOM.DBD is not packed into any archive; the merged file stays in DATABASE\n"
            "Database merge successful!\n");
  // "NEW" comes first although it was added last: a new record goes to its sorted place and is not
  // appended.
  EXPECT_EQ(KeysOf(ReadFileBytes(sim.Database("CUSTOM.DBD"))), (std::vector<std::string>{"NEW", "OLD"}));
  std::map<fs::path, Bytes> after;
  for (const fs::directory_entry& entry : fs::directory_iterator(sim.System("")))
    after[entry.path()] = ReadFileBytes(entry.path());
  EXPECT_EQ(after, system);
}

}  // namespace
