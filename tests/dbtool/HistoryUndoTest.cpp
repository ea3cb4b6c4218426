// kalvoreth-db history and undo through the binaries, on the sample installation.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "common/FormatText.h"
#include "platform/Platform.h"
#include "tests/dbtool/SampleSimulator.h"

namespace {

namespace fs = std::filesystem;

using Snapshot = std::map<std::string, Bytes>;

// The archives and DATABASE's files at one moment.
struct Installation {
  Snapshot archives;  // SYSTEM\<STEM>.POD by file name
  Snapshot database;  // DATABASE's files
};

// File names count as well as contents, so one file too many or too few makes two installations
// differ.
bool operator==(const Installation& a, const Installation& b) {
  return a.archives == b.archives && a.database == b.database;
}

// Returns `text` as a JSON string, quotes included.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Only backslashes and double quotes are escaped, which suits the switches and paths given
    // here: C:\A becomes "C:\\A". A control character would pass through unchanged.
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Returns the names the file at `path` has. std::filesystem cannot tell on Windows (MinGW's
// runtime says 1 for every file), so the platform layer, whose own test checks it, answers.
std::uint32_t LinkCount(const fs::path& path) {
  platform::FileInfo info;
  // A fatal assertion cannot be used in a function that returns a value, so after a failure the
  // test goes on with whatever count info holds.
  EXPECT_EQ(platform::Default().QueryFile(path.string(), info), platform::kOk) << path;
  return info.linkCount;
}

// Runs the real programs on a sample installation of its own for each test. Take records the state
// around the calls of Merge and Undo. The expected history is built from the inside out, by
// DatabaseJson, RunJson and Runs, and compared as text with what HistoryJson returns.
class HistoryUndoTest : public testing::Test {
 protected:
  // The history folder is left out, so equal snapshots say nothing about which runs are still
  // kept; the tests check that separately.
  Installation Take() const {
    Installation now{FilesUnder(sim_.Root() / "SYSTEM"), FilesUnder(sim_.Root() / "DATABASE")};
    std::erase_if(now.archives, [](const auto& file) { return !file.first.ends_with(".POD"); });
    return now;
  }
  fs::path History() const { return sim_.Root() / "KALVORETH" / "HISTORY"; }

  // Merges the sample's DEX files `names` with `switches`; returns the exit status.
  int Merge(std::vector<std::string> switches, std::initializer_list<std::string_view> names) const {
    // The files go after the switches, in the order given, which is also the order in which
    // history lists them.
    for (const std::string_view name : names) switches.push_back(sim_.DexPath(name));
    const ToolResult run = sim_.RunMerge(switches);
    // This holds for a run that ends in an error too: it must have begun merging before it
    // stopped.
    EXPECT_NE(run.standardOutput.find("Adding to database"), std::string::npos) << run.standardOutput;
    return run.exitStatus;
  }

  // Returns the JSON entry that history gives a database into which the sample's DEX files
  // `names` were merged, one after the other, into the shipped database.
  std::string DatabaseJson(const std::string& stem, std::initializer_list<std::string_view> names) const {
    // The count is that of the shipped database, so the result is right only if no earlier run has
    // changed this database.
    const std::int64_t before = sim_.Sample().Archive(stem).recordCount;
    std::int64_t added = 0;
    std::int64_t replaced = 0;
    std::int64_t deleted = 0;
    for (const std::string_view name : names) {
      const SampleDex& dex = sim_.Sample().Dex(name);
      added += static_cast<std::int64_t>(dex.addedKeys.size());
      replaced += static_cast<std::int64_t>(dex.replacedKeys.size());
      deleted += static_cast<std::int64_t>(dex.deletedKeys.size());
    }
    // The sample knows the record count after a single file merged alone, so the sum can be
    // checked against it only when there is one name. A replaced record leaves the count as it is.
    if (names.size() == 1) {
      EXPECT_EQ(before + added - deleted, sim_.Sample().Dex(*names.begin()).recordsAfterMerge);
    }
    // The indents must match the program's output to the byte: the entry stands in the array of
    // databases, inside a run, inside the array of runs.
    return FormatText(
        "        {\n"
        "          \"database\": \"%s\",\n"
        "          \"recordsBefore\": %lld,\n"
        "          \"recordsAfter\": %lld,\n"
        "          \"added\": %lld,\n"
        "          \"replaced\": %lld,\n"
        "          \"deleted\": %lld\n"
        "        }",
        stem.c_str(), static_cast<long long>(before), static_cast<long long>(before + added - deleted),
        static_cast<long long>(added), static_cast<long long>(replaced), static_cast<long long>(deleted));
  }

  // Returns the JSON entry of one run; the time is masked as "TIME".
  std::string RunJson(int number, const std::vector<std::string>& switches, std::initializer_list<std::string_view> dex,
                      const std::vector<std::string>& databases, const std::string& ending) const {
    // The switches are expected in the order that history prints them, which need not be the order
    // on the command line.
    std::vector<std::string> switchElements;
    for (const std::string& name : switches) switchElements.push_back("        " + Quoted(name));
    std::vector<std::string> dexElements;
    for (const std::string_view name : dex) dexElements.push_back("        " + Quoted(sim_.DexPath(name)));
    return FormatText("    {\n      \"number\": %d,\n      \"time\": \"TIME\",\n", number) +
           "      \"switches\": " + Array(switchElements, "      ") + ",\n" +
           "      \"dexFiles\": " + Array(dexElements, "      ") + ",\n" +
           "      \"databases\": " + Array(databases, "      ") + ",\n" +
           "      \"ending\": \"" + ending + "\"\n    }";
  }

  // Returns a JSON array of `elements`, each written out at its indent already, closed at `indent`.
  static std::string Array(const std::vector<std::string>& elements, const std::string& indent) {
    // An empty array stays on one line; others take one line for each element, with a comma after
    // all but the last.
    if (elements.empty()) return "[]";
    std::string text = "[\n";
    for (std::size_t i = 0; i < elements.size(); ++i) text += elements[i] + (i + 1 < elements.size() ? ",\n" : "\n");
    return text + indent + "]";
  }

  // Returns history --json with each run's time checked and masked as "TIME", and bytesHeld
  // checked against the files of the history whose only name is there.
  std::string HistoryJson() const {
    const ToolResult history = sim_.RunDbTool({"history", "--json"});
    EXPECT_EQ(history.exitStatus, 0) << history.standardError;
    // A time of any other form is not masked, and the comparison with the expected text then
    // fails.
    const std::regex time("\"time\": \"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\"");
    std::string masked = std::regex_replace(history.standardOutput, time, "\"time\": \"TIME\"");
    std::uintmax_t held = 0;
    // Before the first run there may be no history folder, and iterating over a missing one would
    // throw.
    if (fs::exists(History())) {
      // A file with a second name shares its bytes with that name, so only files with a single
      // link count as held.
      for (const fs::directory_entry& file : fs::recursive_directory_iterator(History()))
        if (file.is_regular_file() && LinkCount(file.path()) == 1) held += fs::file_size(file.path());
    }
    const std::string bytesHeld = FormatText("\n  \"bytesHeld\": %llu\n}\n", static_cast<unsigned long long>(held));
    EXPECT_TRUE(masked.ends_with(bytesHeld)) << masked << "\nexpected to end with" << bytesHeld;
    // The number of bytes is cut off because it was checked just above. What is left ends in the
    // comma after the array of runs. Were the ending not found, the whole text would be returned
    // and the caller's comparison would fail too.
    return masked.substr(0, masked.rfind(bytesHeld));
  }

  // Returns the start of history --json that HistoryJson leaves, for the runs' entries `runs`.
  static std::string Runs(const std::vector<std::string>& runs) {
    // The closing comma belongs to bytesHeld, which HistoryJson has cut off. With no runs this
    // gives the text that the first test below spells out.
    return "{\n  \"runs\": " + Array(runs, "  ") + ",";
  }

  ToolResult Undo(std::vector<std::string> arguments = {}) const {
    arguments.insert(arguments.begin(), "undo");
    return sim_.RunDbTool(arguments);
  }

  // The test framework makes a new fixture for each test, so no test sees another's runs. The
  // helpers are const, yet they do change the files of this installation.
  SampleSimulator sim_;
};

TEST_F(HistoryUndoTest, UndoTakesTheInstallationBackRunByRun) {
  // An installation without any run must still give a well-formed, empty list.
  EXPECT_EQ(HistoryJson(), "{\n  \"runs\": [],");
  const Installation shipped = Take();
  ASSERT_EQ(Merge({}, {"NAVAID.DEX", "COMM.DEX"}), 0);
  const Installation afterFirst = Take();
  ASSERT_EQ(Merge({"-K", "-S"}, {"AIRPORT.DEX", kAirportShortRecordsDex}), 0);
  const Installation afterSecond = Take();
  // These switches leave loose files behind. Without them, the later check that undo removes such
  // files would prove nothing.
  ASSERT_FALSE(afterSecond.database.empty());
  // The second DEX file stops the run: its record size is not the template's.
  ASSERT_EQ(Merge({}, {"WAYPOINT.DEX", kRunwayVantra1Dex}), ErrorExitStatus(0x20005));
  // WAYPOINT was merged before the run stopped, so even a failed run leaves something for undo to
  // take back.
  ASSERT_NE(Take().archives, afterSecond.archives);

  // The newest run comes first. Run 3 lists only the database it changed, not the one whose file
  // stopped it, and run 2 gives -S before -K although the command line had them the other way
  // round.
  EXPECT_EQ(HistoryJson(),
            Runs({RunJson(3, {}, {"WAYPOINT.DEX", kRunwayVantra1Dex}, {DatabaseJson("WAYPOINT", {"WAYPOINT.DEX"})},
                          "error 0x20005"),
                  RunJson(2, {"-S", "-K"}, {"AIRPORT.DEX", kAirportShortRecordsDex},
                          {DatabaseJson("AIRPORT", {"AIRPORT.DEX", kAirportShortRecordsDex})}, "merged"),
                  RunJson(1, {}, {"NAVAID.DEX", "COMM.DEX"},
                          {DatabaseJson("NAVAID", {"NAVAID.DEX"}), DatabaseJson("COMM", {"COMM.DEX"})}, "merged")}));
  const ToolResult text = sim_.RunDbTool({"history"});
  // A time such as 2000-01-01T00:00:00 has 19 characters: ten for the date, one for the T and
  // eight for the clock.
  EXPECT_TRUE(std::regex_search(text.standardOutput, std::regex("\nRun 2, [0-9T:-]{19}: merged\n  switches: -S -K\n")))
      << text.standardOutput;
  EXPECT_TRUE(std::regex_search(text.standardOutput, std::regex("\n3 runs; the history holds [0-9,]+ bytes that no "
                                                                "other file holds\\.\n$")))
      << text.standardOutput;

  // Each undo takes back the newest run left, so the snapshots are met again in reverse order.
  const ToolResult third = Undo();
  ASSERT_EQ(third.exitStatus, 0) << third.standardOutput;
  EXPECT_EQ(third.standardOutput, "Undoing run 3\nRestoring SYSTEM\\WAYPOINT.POD as it was before run 3\n");
  EXPECT_TRUE(Take() == afterSecond);
  const ToolResult second = Undo();
  ASSERT_EQ(second.exitStatus, 0) << second.standardOutput;
  EXPECT_NE(second.standardOutput.find("Removing DATABASE\\AIRPORT.DBD\n"), std::string::npos) << second.standardOutput;
  EXPECT_TRUE(Take() == afterFirst);
  // Only run 1 is left, so naming it does the same as a plain undo.
  const ToolResult first = Undo({"--to", "1"});
  ASSERT_EQ(first.exitStatus, 0) << first.standardOutput;
  EXPECT_TRUE(Take() == shipped);
  EXPECT_EQ(sim_.RunDbTool({"history"}).standardOutput, "The history of runs is empty.\n");

  // With nothing left to undo, the command must fail without touching a file.
  const Snapshot before = SimulatorFiles(sim_.Root());
  const ToolResult refused = Undo();
  EXPECT_EQ(refused.exitStatus, ErrorExitStatus(0x30003));
  // The whole output must match, but the line number is left open so that edits to the command's
  // source do not break the test.
  EXPECT_TRUE(std::regex_match(refused.standardOutput,
                               std::regex("An error has occurred:\nNo run to undo\nError code 0x30003 in "
                                          "dbtool/commands/Undo\\.cpp, line [0-9]+\n")))
      << refused.standardOutput;
  EXPECT_EQ(SimulatorFiles(sim_.Root()), before);
}

TEST_F(HistoryUndoTest, UndoToARunTakesBackEveryRunFromIt) {
  const char* const dexFiles[] = {"NAVAID.DEX", "COMM.DEX", "ILS.DEX"};
  // Entry i holds the state before run i + 1, so undoing back to run 2 must give entry 1.
  std::vector<Installation> before;
  for (const char* name : dexFiles) {
    before.push_back(Take());
    ASSERT_EQ(Merge({}, {name}), 0);
  }
  const Snapshot merged = SimulatorFiles(sim_.Root());
  const std::vector<std::string> runs = EntriesOf(History());
  ASSERT_EQ(runs, (std::vector<std::string>{"000001", "000002", "000003"}));

  // Both are well-formed numbers, one past the newest run and one before the first. They are
  // refused because no such run exists, not as wrong usage.
  for (const char* missing : {"4", "0"}) {
    SCOPED_TRACE(missing);
    EXPECT_EQ(Undo({"--to", missing}).exitStatus, ErrorExitStatus(0x30003));
    EXPECT_EQ(SimulatorFiles(sim_.Root()), merged);
    EXPECT_EQ(EntriesOf(History()), runs);
  }
  // The value may also follow an equals sign. The named run is itself undone, after the newer
  // ones, so only run 1 stays.
  const ToolResult undo = Undo({"--to=2"});
  ASSERT_EQ(undo.exitStatus, 0) << undo.standardOutput;
  EXPECT_EQ(undo.standardOutput,
            "Undoing run 3\nRestoring SYSTEM\\ILS.POD as it was before run 3\n"
            "Undoing run 2\nRestoring SYSTEM\\COMM.POD as it was before run 2\n");
  EXPECT_TRUE(Take() == before[1]);
  EXPECT_EQ(EntriesOf(History()), std::vector<std::string>{"000001"});
  EXPECT_EQ(sim_.RunDbTool({"verify"}).exitStatus, 0);
}

TEST_F(HistoryUndoTest, TheLastTenRunsAreKept) {
  std::vector<Installation> before;
  for (int run = 1; run <= 12; ++run) {
    before.push_back(Take());
    // Odd runs merge COMM and even runs NAVAID. From run 3 on the file has been merged before, and
    // the run still gets its own place in the history.
    ASSERT_EQ(Merge({}, {run % 2 == 0 ? "NAVAID.DEX" : "COMM.DEX"}), 0);
  }
  std::vector<std::string> expected;
  // Twelve runs with ten kept leaves 3 to 12. Six digits with leading zeros make the order of the
  // names the order of the runs.
  for (int run = 3; run <= 12; ++run) expected.push_back(FormatText("%06d", run));
  EXPECT_EQ(EntriesOf(History()), expected);
  const std::regex number("\n      \"number\": ([0-9]+),");
  const auto numbers = [&] {
    // The text needs a name of its own because the regex iterators point into it throughout the
    // loop.
    const std::string json = HistoryJson();
    std::string found;
    for (std::sregex_iterator it(json.begin(), json.end(), number), end; it != end; ++it) found += (*it)[1].str() + " ";
    return found;
  };
  EXPECT_EQ(numbers(), "12 11 10 9 8 7 6 5 4 3 ");

  const ToolResult keep = sim_.RunDbTool({"history", "--keep", "3"});
  ASSERT_EQ(keep.exitStatus, 0) << keep.standardError;
  EXPECT_EQ(EntriesOf(History()), (std::vector<std::string>{"000010", "000011", "000012"}));
  EXPECT_EQ(numbers(), "12 11 10 ");
  ASSERT_EQ(Undo({"--to", "10"}).exitStatus, 0);
  // Undoing runs 12, 11 and 10 gives the state before run 10, which is entry 9. Dropping the older
  // runs must not have harmed the three that were kept.
  EXPECT_TRUE(Take() == before[9]);
}

TEST_F(HistoryUndoTest, RestoreEmptiesTheHistory) {
  ASSERT_EQ(Merge({}, {"NAVAID.DEX"}), 0);
  ASSERT_EQ(Merge({"-K"}, {"NAVAID.DEX", "COMM.DEX"}), 0);
  // The database may be named in lower case. Restoring this one empties the history of both runs,
  // although the second also merged into COMM.
  const ToolResult restore = sim_.RunDbTool({"restore", "navaid"});
  ASSERT_EQ(restore.exitStatus, 0) << restore.standardOutput;
  EXPECT_NE(restore.standardOutput.find("Emptying the history of runs (2 runs)\n"), std::string::npos)
      << restore.standardOutput;
  EXPECT_EQ(EntriesOf(History()), std::vector<std::string>{});
  // The earlier runs can no longer be undone once the history is empty.
  EXPECT_EQ(Undo().exitStatus, ErrorExitStatus(0x30003));
}

TEST_F(HistoryUndoTest, WrongArgumentsGiveTheCommandsUsageAndChangeNothing) {
  // One run is kept first, so that an undo or history command wrongly accepted below could show as
  // a change in the history.
  ASSERT_EQ(Merge({}, {"NAVAID.DEX"}), 0);
  const std::vector<std::string> cases[] = {
      {"undo", "--to"},     {"undo", "--to", "x"},       {"undo", "--to", "-1"}, {"undo", "1"},
      {"undo", "--json"},   {"history", "--keep", "-1"}, {"history", "--keep"},  {"history", "1"},
  };
  const std::vector<std::string> runs = EntriesOf(History());
  sim_.ExpectEachRefusedWithItsUsage(cases);
  EXPECT_EQ(EntriesOf(History()), runs);
}

}  // namespace
