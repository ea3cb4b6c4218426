// kalvoreth-db verify through the binary: a sound installation passes before and after merges,
// and each kind of damage is found, named in its line, with status 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/FileName.h"
#include "tests/dbtool/SampleSimulator.h"
#include "tests/support/LittleEndian.h"

namespace {

// Length of the header before the first record of a .DBD file: record n starts at 56 + n * record
// size, so an offset in an index entry turns back into a record number by taking 56 away and
// dividing.
constexpr std::size_t kDbdHeader = 56;
constexpr std::size_t kDbiHeader = 68;

// getline drops the line ends and yields no empty line after the last one, so back() of the result
// is the tool's summary line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Returns `value` with a comma between groups of three digits, as the tool prints numbers.
std::string Grouped(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  // A comma goes before a digit when the digits left, itself included, are a multiple of three,
  // but not before the first. For 1204 that holds at i = 1, with 3 left, which gives 1,204; for
  // 100 only i = 0 would qualify, so it stays as it is.
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  return text;
}

// Writes `value` with its lowest byte first: 0xFFFF becomes FF FF 00 00. at() throws when the
// field would reach past the end, so a wrong offset stops the test instead of writing elsewhere.
void Put32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::byte>(value >> (8 * i));
}

std::size_t EntrySize(const Bytes& index) { return ReadU32(index, 20); }
std::size_t EntryStart(const Bytes& index, std::size_t entry) {
  return kDbiHeader + entry * EntrySize(index);
}
// The last four bytes of an entry hold the byte offset of its record in the database file, counted
// from the file's start and not from its first record. With entries of 24 bytes, entry 2 starts at
// 68 + 48 = 116 and its offset field at 116 + 24 - 4 = 136.
std::uint32_t RecordOffsetOf(const Bytes& index, std::size_t entry) {
  return ReadU32(index, EntryStart(index, entry) + EntrySize(index) - 4);
}

// Two rounds, each on a fresh installation: merged files kept in DATABASE or not. Either way
// verify must report no problem; a loose file counts only as a note, which does not change the
// exit status.
TEST(VerifyTest, PassesOnTheSampleAndAfterMergingEveryDatabase) {
  for (const bool keepFiles : {false, true}) {
    SCOPED_TRACE(keepFiles ? "merged with -K" : "merged");
    const SampleSimulator sim;
    const ToolResult before = sim.RunDbTool({"verify"});
    EXPECT_EQ(before.exitStatus, 0) << before.standardOutput;
    EXPECT_EQ(before.standardOutput, "Checked 8 databases: no problems, 0 notes.\n");

    std::vector<std::string> merge = {keepFiles ? "-K" : "-P"};
    // Picks the one DEX file of each database that needs no switches and bears the database's
    // name; with the switch in front that makes nine arguments.
    for (const SampleDex& dex : sim.Sample().DexFiles())
      if (dex.switches.empty() &&
          dex.fileName == std::string(Stem(dex.databaseName)) + ".DEX")
        merge.push_back(dex.path.string());
    ASSERT_EQ(merge.size(), 9u);
    const ToolResult merged = sim.RunMerge(merge);
    ASSERT_EQ(merged.exitStatus, 0) << merged.standardOutput;

    const ToolResult after = sim.RunDbTool({"verify", "--json"});
    EXPECT_EQ(after.exitStatus, 0) << after.standardOutput;
    EXPECT_NE(after.standardOutput.find("\"problems\": []"), std::string::npos) << after.standardOutput;
    // With -K the merged files stay loose in DATABASE, and each shadows its archive's copy.
    const bool notesLooseFiles =
        after.standardOutput.find(
            "\"file\": \"DATABASE\\\\WPTNAME.DBI\",\n      \"message\": \"loose in DATABASE: "
            "it shadows the copy in SYSTEM\\\\WAYPOINT.POD\"") != std::string::npos;
    EXPECT_EQ(notesLooseFiles, keepFiles) << after.standardOutput;
  }
}

// A damage done to a fresh installation, and the lines verify must print for it.
struct Damage {
  const char* what;
  // Changes the installation; returns the lines expected among the output.
  std::vector<std::string> (*apply)(const SampleSimulator& sim);
  int status;
};

// Changes file `name` of the archive of `stem`, through `change`, which returns the expected lines.
template <class Change>
std::vector<std::string> ChangeArchivedFile(const SampleSimulator& sim, const std::string& stem,
                                            const std::string& name, Change change) {
  // The archive is rewritten with only this file changed. `change` works on the bytes in place and
  // may resize them, and it builds the expected lines from those same bytes, so the numbers in
  // them follow the sample. at() throws if the archive holds no such file.
  std::map<std::string, Bytes> files = ArchiveFiles(sim.Archive(stem));
  std::vector<std::string> expected = change(files.at(name));
  sim.RewriteArchive(stem, files);
  return expected;
}

std::vector<std::string> RemoveIndexFile(const SampleSimulator& sim) {
  std::map<std::string, Bytes> files = ArchiveFiles(sim.Archive("AIRPORT"));
  files.erase("DATABASE\\APRTICAO.DBI");
  sim.RewriteArchive("AIRPORT", files);
  return {"DATABASE\\APRTICAO.DBI: missing"};
}

// `apply` is a plain function pointer, so the lambdas here capture nothing and take what they need
// from `sim`. An expected line may be just the start of the printed one.
const Damage kDamages[] = {
    {"an entry pointing inside a record",
     [](const SampleSimulator& sim) {
       return ChangeArchivedFile(sim, "WAYPOINT", "DATABASE\\WPTNAME.DBI", [&](Bytes& index) {
         // Above a thousand, so that the comma shows in the report; it needs the 2,000 waypoints
         // the test asks for.
         const std::size_t entry = 1204;
         const std::uint32_t offset = RecordOffsetOf(index, entry) + 5;
         // Entry n ends where entry n + 1 starts, so four bytes back from there is the offset
         // field of entry n.
         Put32(index, EntryStart(index, entry + 1) - 4, offset);
         const int size = sim.Sample().Archive("WAYPOINT").recordSize;
         // The integer division drops the five bytes added above: for record 3 it is (3 * size +
         // 5) / size, which gives 3 as long as a record is longer than five bytes.
         return std::vector<std::string>{"DATABASE\\WPTNAME.DBI: entry 1,204 points at offset " +
                                         Grouped(offset) + ", inside record " +
                                         Grouped((offset - kDbdHeader) / size)};
       });
     },
     1},
    {"an entry pointing at another record",
     [](const SampleSimulator& sim) {
       return ChangeArchivedFile(sim, "WAYPOINT", "DATABASE\\WAYKEY.DBI", [&](Bytes& index) {
         // The keys are unique and the records in key order, so entry n points at record n.
         Put32(index, EntryStart(index, 8) - 4, RecordOffsetOf(index, 9));
         return std::vector<std::string>{
             "DATABASE\\WAYKEY.DBI: entry 7 holds the key \"" + sim.Sample().Archive("WAYPOINT").keys.at(7) +
                 "\", but record 9 has the key \"" + sim.Sample().Archive("WAYPOINT").keys.at(9) + "\"",
             "DATABASE\\WAYKEY.DBI: entries 7 and 9 both point at record 9",
             "DATABASE\\WAYKEY.DBI: record 7 (key \"" + sim.Sample().Archive("WAYPOINT").keys.at(7) +
                 "\") has no entry"};
       });
     },
     1},
    {"a missing index file", RemoveIndexFile, 1},
    {"an index out of order",
     [](const SampleSimulator& sim) {
       return ChangeArchivedFile(sim, "AIRPORT", "DATABASE\\AIRPORT.DBI", [&](Bytes& index) {
         // Whole entries change places, each keeping its key with its offset, so only the order is
         // wrong: position 3 now holds record 4, and position 4 record 3.
         std::swap_ranges(index.begin() + static_cast<std::ptrdiff_t>(EntryStart(index, 3)),
                          index.begin() + static_cast<std::ptrdiff_t>(EntryStart(index, 4)),
                          index.begin() + static_cast<std::ptrdiff_t>(EntryStart(index, 4)));
         const std::vector<std::string>& keys = sim.Sample().Archive("AIRPORT").keys;
         return std::vector<std::string>{"DATABASE\\AIRPORT.DBI: entry 4 (record 3, key \"" + keys.at(3) +
                                         "\") is out of order: it sorts before entry 3 (record 4, key \"" +
                                         keys.at(4) + "\")"};
       });
     },
     1},
    {"an entry missing",
     [](const SampleSimulator& sim) {
       return ChangeArchivedFile(sim, "COMM", "DATABASE\\COMM.DBI", [&](Bytes& index) {
         const std::uint32_t count = ReadU32(index, 16);
         // The record of the last entry has to be worked out before the cut below takes that entry
         // away.
         const std::size_t record = (RecordOffsetOf(index, count - 1) - kDbdHeader) /
                                    static_cast<std::size_t>(sim.Sample().Archive("COMM").recordSize);
         index.resize(EntryStart(index, count - 1));
         // The count goes down with the length, so the index agrees with its own header and only
         // the record without an entry is left to find.
         Put32(index, 16, count - 1);
         return std::vector<std::string>{"DATABASE\\COMM.DBI: record " + Grouped(record) + " (key \""};
       });
     },
     1},
    {"a database file longer than its header says, by part of a record",
     [](const SampleSimulator& sim) {
       return ChangeArchivedFile(sim, "NAVAID", "DATABASE\\NAVAID.DBD", [&](Bytes& database) {
         database.resize(database.size() + 3);
         return std::vector<std::string>{"DATABASE\\NAVAID.DBD: is " + Grouped(database.size()) +
                                         " bytes long; its header gives "};
       });
     },
     1},
    {"a database file shorter than its header says",
     [](const SampleSimulator& sim) {
       return ChangeArchivedFile(sim, "ILS", "DATABASE\\ILS.DBD", [&](Bytes& database) {
         // The file keeps its length while the header's record count, at offset 16, goes up by
         // one, so the file is one record short of it.
         Put32(database, 16, ReadU32(database, 16) + 1);
         return std::vector<std::string>{"DATABASE\\ILS.DBD: is " + Grouped(database.size()) +
                                         " bytes long; its header gives "};
       });
     },
     1},
    {"whole surplus records, which the merge ignores",
     [](const SampleSimulator& sim) {
       return ChangeArchivedFile(sim, "RUNWAY", "DATABASE\\RUNWAY.DBD", [&](Bytes& database) {
         const std::size_t size = ReadU32(database, 20);
         database.insert(database.end(), database.end() - static_cast<std::ptrdiff_t>(2 * size),
                         database.end());
         return std::vector<std::string>{"note: DATABASE\\RUNWAY.DBD: holds 2 whole records past the " +
                                         Grouped(ReadU32(database, 16)) +
                                         " its header counts; the merge ignores them"};
       });
     },
     0},
    {"many damaged entries, listed up to ten and all counted",
     [](const SampleSimulator& sim) {
       return ChangeArchivedFile(sim, "WAYPOINT", "DATABASE\\WAYKEY.DBI", [&](Bytes& index) {
         // Entries 100 to 129 are 30 entries with two problems each. Of the 60, ten are listed and
         // 50 go into the closing line.
         for (std::size_t entry = 100; entry < 130; ++entry)
           Put32(index, EntryStart(index, entry + 1) - 4, 1);
         // Each entry points into the header, and its record has no entry: 60 problems.
         return std::vector<std::string>{
             "DATABASE\\WAYKEY.DBI: entry 100 points at offset 1, inside the database file's header",
             "DATABASE\\WAYKEY.DBI: 50 more problems with its entries"};
       });
     },
     1},
    {"a plain file where DATABASE belongs",
     [](const SampleSimulator& sim) {
       sim.Box().Write("sim/DATABASE", "a file where the directory should be");
       return std::vector<std::string>{
           "DATABASE: is not a directory: every merge stops here (error 0x30001)"};
     },
     1},
    {"a damaged archive, and another database's damage found all the same",
     [](const SampleSimulator& sim) {
       Bytes archive = ReadFileBytes(sim.Archive("OBSTRUCT"));
       Put32(archive, 88, 0xFFFF);
       sim.Box().Write("sim/SYSTEM/OBSTRUCT.POD", archive);
       // The second damage is in AIRPORT: it must be reported even though the archive of OBSTRUCT
       // is damaged.
       std::vector<std::string> expected = RemoveIndexFile(sim);
       expected.push_back("SYSTEM\\OBSTRUCT.POD: Damaged archive ");
       return expected;
     },
     1},
};

TEST(VerifyTest, FindsEachDamageAndNamesItsFile) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.what);
    SampleOptions options;
    options.waypoints = 2'000;  // numbers past a thousand, which the report groups
    const SampleSimulator sim(options);
    const std::vector<std::string> expected = damage.apply(sim);
    const ToolResult result = sim.RunDbTool({"verify"});
    EXPECT_EQ(result.exitStatus, damage.status) << result.standardOutput;
    const std::vector<std::string> lines = Lines(result.standardOutput);
    for (const std::string& line : expected) {
      const bool found = std::any_of(lines.begin(), lines.end(),
                                     [&](const std::string& printed) { return printed.starts_with(line); });
      EXPECT_TRUE(found) << "no line starts with: " << line << "\n" << result.standardOutput;
    }
    // The summary counts every problem, those that a "more problems" line stands for too.
    std::int64_t problems = 0;
    for (const std::string& line : lines) {
      // Each line left after the notes and the summary is one problem, except the line for those
      // not listed, which adds the number it gives: ten listed lines and `50 more problems` make
      // 60.
      if (line.starts_with("note: ") || line.starts_with("Checked ")) continue;
      std::smatch more;
      const std::regex morePattern(".*: ([0-9,]+) more problems with its entries");
      if (std::regex_match(line, more, morePattern)) {
        std::string digits = more[1];
        // stoll would stop at a comma and read 1,204 as 1.
        std::erase(digits, ',');
        problems += std::stoll(digits);
      } else {
        ++problems;
      }
    }
    // The part from the comma on is copied from the printed line itself, so the number of notes is
    // not checked here, only the number of problems and its wording.
    EXPECT_EQ(lines.back(), "Checked 8 databases: " +
                                (problems == 0 ? std::string("no problems")
                                               : Grouped(static_cast<std::uint64_t>(problems)) +
                                                     (problems == 1 ? " problem" : " problems")) +
                                lines.back().substr(lines.back().find(',')));

    // The same findings in the JSON form, each with its file.
    const ToolResult json = sim.RunDbTool({"verify", "--json"});
    EXPECT_EQ(json.exitStatus, damage.status);
    // The loop takes a copy because `note: `, which belongs to the text form, is cut off. What
    // stands before the first `: ` is the file: `DATABASE\WPTNAME.DBI`, or just `DATABASE`.
    for (std::string line : expected) {
      if (line.starts_with("note: ")) line.erase(0, 6);
      const std::string file = line.substr(0, line.find(": "));
      // As JSON writes it, each backslash doubled.
      std::string written;
      for (const char c : file) written += c == '\\' ? std::string("\\\\") : std::string(1, c);
      EXPECT_NE(json.standardOutput.find("\"file\": \"" + written + "\""), std::string::npos) << file;
    }
  }
}

TEST(VerifyTest, AnIndexFileTheStepCannotMakeIsTheDatabasesOneProblem) {
  const SampleSimulator sim;
  std::map<std::string, Bytes> files = ArchiveFiles(sim.Archive("NAVAID"));
  // The first index file, compared before the step reaches the file whose filter field the
  // template no longer has, is missing: that is no problem of its own, since the step stops.
  files.erase("DATABASE\\NAVAID.DBI");
  Bytes& dbTemplate = files.at("DATABASE\\NAVAID.DBT");
  const std::string text(reinterpret_cast<const char*>(dbTemplate.data()), dbTemplate.size());
  const std::size_t field = text.find("ntyp,");
  ASSERT_NE(field, std::string::npos);
  // ntyp becomes nxyp: the field can no longer be found, while the template keeps its length.
  // `dbTemplate` refers into `files`, so the change goes into the rewritten archive.
  dbTemplate[field + 1] = std::byte{'x'};
  sim.RewriteArchive("NAVAID", files);

  const ToolResult result = sim.RunDbTool({"verify", "navaid"});
  EXPECT_EQ(result.exitStatus, 1) << result.standardOutput;
  const std::vector<std::string> lines = Lines(result.standardOutput);
  // One problem and the summary: a line for the missing NAVAID.DBI would make three.
  ASSERT_EQ(lines.size(), 2u) << result.standardOutput;
  EXPECT_TRUE(lines[0].starts_with("DATABASE\\NAVAID.DBD: Asked for field ntyp")) << lines[0];
  EXPECT_EQ(lines[1], "Checked 1 database: 1 problem, 0 notes.");
}

TEST(VerifyTest, ChecksOnlyTheNamedDatabases) {
  const SampleSimulator sim;
  const Bytes original = ReadFileBytes(sim.Archive("OBSTRUCT"));
  Bytes archive = original;
  Put32(archive, 88, 0xFFFF);
  sim.Box().Write("sim/SYSTEM/OBSTRUCT.POD", archive);

  // AIRPORT stays damaged to the end, but the runs before the one that names it must not report
  // the missing index.
  RemoveIndexFile(sim);

  // Another database's files are not checked, but its damaged archive is a problem all the
  // same: every merge opens all eight.
  const ToolResult chosen = sim.RunDbTool({"verify", "obstruct", "WAYPOINT", "obstruct"});
  EXPECT_EQ(chosen.exitStatus, 1) << chosen.standardOutput;
  EXPECT_TRUE(chosen.standardOutput.starts_with("SYSTEM\\OBSTRUCT.POD: Damaged archive "))
      << chosen.standardOutput;
  EXPECT_TRUE(chosen.standardOutput.ends_with("\nChecked 2 databases: 1 problem, 0 notes.\n"))
      << chosen.standardOutput;
  const ToolResult other = sim.RunDbTool({"verify", "waypoint"});
  EXPECT_EQ(other.exitStatus, 1) << other.standardOutput;
  EXPECT_EQ(Lines(other.standardOutput).size(), 2u) << other.standardOutput;
  // With the original archive back, AIRPORT's missing index is the damage that remains, so the
  // next two runs show that it is reported only when AIRPORT is named.
  sim.Box().Write("sim/SYSTEM/OBSTRUCT.POD", original);

  const ToolResult sound = sim.RunDbTool({"verify", "obstruct", "WAYPOINT"});
  EXPECT_EQ(sound.exitStatus, 0) << sound.standardOutput;
  EXPECT_EQ(sound.standardOutput, "Checked 2 databases: no problems, 0 notes.\n");
  const ToolResult damaged = sim.RunDbTool({"verify", "AIRPORT"});
  EXPECT_EQ(damaged.exitStatus, 1);
  EXPECT_EQ(damaged.standardOutput,
            "DATABASE\\APRTICAO.DBI: missing\nChecked 1 database: 1 problem, 0 notes.\n");

  // The extra letter makes it an unknown name: a near match is not enough. The refusal is a usage
  // error on standard error, with status 64 and not the 1 of a found problem.
  const ToolResult unknown = sim.RunDbTool({"verify", "airports"});
  EXPECT_EQ(unknown.exitStatus, 64);
  EXPECT_TRUE(unknown.standardError.starts_with("kalvoreth-db verify: unknown database airports\n"))
      << unknown.standardError;
}

}  // namespace
