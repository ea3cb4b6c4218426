// kalvoreth's recording of a run, and kalvoreth-db undo, run in-process and stopped as a killed
// process and as a power cut at every change they make to the files. After each stop every
// archive is whole; after a stopped run, undo takes back what it did; and a rerun ends as an
// undisturbed run does, the history included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "MergeLib/RunRecord.h"
#include "PodLib/PodList.h"
#include "app/RunLoop.h"
#include "dbtool/CommandTable.h"
#include "tests/support/ArchiveFiles.h"
#include "common/DivertedMessages.h"
#include "tests/support/StillPlatform.h"
#include "tests/support/TempDir.h"
#include "tools/SampleInstallation.h"

namespace {

namespace fs = std::filesystem;

using Snapshot = std::map<std::string, Bytes>;

constexpr int kCrashed = -1;

// Runs kalvoreth in-process; returns its exit status, or kCrashed.
int RunKalvoreth(FaultyPlatform& os, const std::vector<std::string>& arguments) {
  const DivertedMessages quiet;
  int status = kCrashed;
  try {
    status = RunProgram(arguments, os);
  } catch (const SimulatedCrash&) {
    // The process ends here; its files were closed while the crash unwound.
  }
  CloseAllPods();
  return status;
}

// Runs kalvoreth-db undo in-process on `simulator`; returns its exit status, or kCrashed.
int Undo(FaultyPlatform& os, const fs::path& simulator, const std::vector<std::string>& arguments) {
  const DivertedMessages quiet;
  try {
    return RunCommand(*FindCommand("undo"), arguments, simulator.string(), os);
  } catch (const SimulatedCrash&) {
    return kCrashed;
  }
}

// Returns the archives SYSTEM\<STEM>.POD of `simulator` by file name.
Snapshot Archives(const fs::path& simulator) {
  Snapshot archives = FilesUnder(simulator / "SYSTEM");
  std::erase_if(archives, [](const auto& file) { return !file.first.ends_with(".POD"); });
  return archives;
}

fs::path HistoryOf(const fs::path& simulator) { return simulator / "KALVORETH" / "HISTORY"; }

// Returns the number of the newest run the history of `simulator` keeps; 0 for none.
int NewestRun(const fs::path& simulator) {
  int newest = 0;
  for (const std::string& name : EntriesOf(HistoryOf(simulator)))
    if (std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
      newest = std::max(newest, std::stoi(name));
  return newest;
}

// Checks that every archive of `simulator` opens and is one of those `expected` holds for it.
void ExpectWholeArchives(const fs::path& simulator, const std::vector<Snapshot>& expected) {
  for (const auto& [name, bytes] : Archives(simulator)) {
    SCOPED_TRACE(name);
    // Named again for the lambda: clang 14 cannot capture a structured binding.
    EXPECT_TRUE(std::any_of(
        expected.begin(), expected.end(),
        [&archive = name, &held = bytes](const Snapshot& archives) { return archives.at(archive) == held; }))
        << "an archive that is none of those expected";
    EXPECT_NO_THROW(ArchiveFiles(simulator / "SYSTEM" / name));
  }
}

fs::path Dex(const fs::path& simulator, std::string_view name) { return simulator / "DEX" / name; }

// Names a scenario in a failure's parameter line, and in the test's name.
template <class Scenario>
std::string NameOf(const testing::TestParamInfo<Scenario>& info) {
  std::string name = info.param.what;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// Crash points of one kind of run: the installation before it (`Base`), an undisturbed run
// of it, and a working copy for each disturbed one.
class CrashTestBase {
 protected:
  explicit CrashTestBase(HardLinks hardLinks) : hardLinks_(hardLinks) {}

  fs::path Base() const { return box_.Path() / "base"; }
  fs::path Work() const { return box_.Path() / "work"; }
  StillPlatform PlatformFor(const fs::path& simulator) const { return StillPlatform(simulator.string(), hardLinks_); }
  void ResetWork() const {
    fs::remove_all(Work());
    fs::copy(Base(), Work(), fs::copy_options::recursive);
  }
  // Returns how many of the calls in `log` change files: each is a crash point.
  static int Changes(const std::vector<FaultyPlatform::Operation>& log) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [](FaultyPlatform::Operation operation) {
      return (operation & FaultyPlatform::kEveryChange) != 0;
    }));
  }
  // Runs `disturbed` on the working copy once for every crash point, killed and then cut off,
  // and `check` after each.
  template <class Disturbed, class Check>
  void CrashAtEveryChange(int changes, Disturbed disturbed, Check check) const {
    for (const bool powerCut : {false, true}) {
      for (int k = 1; k <= changes; ++k) {
        SCOPED_TRACE(testing::Message() << (powerCut ? "power cut" : "killed") << " at change " << k << " of "
                                        << changes);
        ResetWork();
        StillPlatform os = PlatformFor(Work());
        os.CrashAt(k);
        ASSERT_EQ(disturbed(os), kCrashed);
        if (powerCut) os.CutPower();
        check();
        if (testing::Test::HasFailure()) return;  // one broken k is enough to read
      }
    }
    std::printf("%d crash points, each killed and cut off, each followed by a rerun\n", changes);
  }

  TempDir box_{FastScratchDirectory()};
  HardLinks hardLinks_;
};

// A run that merges into AIRPORT twice and into WAYPOINT once, after `priorRuns` runs that the
// history keeps already; with ten, the run's end removes the oldest.
struct RecordingScenario {
  const char* what;
  int priorRuns;
  HardLinks hardLinks;
};

void PrintTo(const RecordingScenario& scenario, std::ostream* stream) { *stream << scenario.what; }

constexpr RecordingScenario kRecordingScenarios[] = {
    {"after one run", 1, HardLinks::kKept},
    {"after one run without hard links", 1, HardLinks::kNone},
    {"after ten runs", 10, HardLinks::kKept},
};

class RecordingCrashTest : public testing::TestWithParam<RecordingScenario>, public CrashTestBase {
 protected:
  RecordingCrashTest() : CrashTestBase(GetParam().hardLinks) {}

  std::vector<std::string> Arguments() const {
    return {Dex(Work(), "AIRPORT.DEX").string(), Dex(Work(), "WAYPOINT.DEX").string(),
            Dex(Work(), "AIRPORT.DEX").string()};
  }

  void SetUp() override {
    SampleInstallation::Make(Base());
    for (int run = 0; run < GetParam().priorRuns; ++run) {
      StillPlatform os = PlatformFor(Base());
      ASSERT_EQ(RunKalvoreth(os, {Dex(Base(), "NAVAID.DEX").string()}), 0);
    }
    ResetWork();
    StillPlatform os = PlatformFor(Work());
    ASSERT_EQ(RunKalvoreth(os, Arguments()), 0);
    changes_ = Changes(os.Log());
    reference_ = SimulatorFiles(Work());
    referenceArchives_ = Archives(Work());
    referenceHistory_ = EntriesOf(HistoryOf(Work()));
    newestRun_ = NewestRun(Work());
    referenceKept_ = FilesUnder(HistoryOf(Work()) / referenceHistory_.back());
    referenceKept_.erase("RECORD.TXT");
    // The run keeps each archive as it was before the run's first change to it.
    ASSERT_EQ(referenceKept_, (Snapshot{{"AIRPORT.POD", Archives(Base()).at("AIRPORT.POD")},
                                        {"WAYPOINT.POD", Archives(Base()).at("WAYPOINT.POD")}}));
    ASSERT_EQ(referenceHistory_.size(), std::min(GetParam().priorRuns + 1, 10) * 1u);
  }

  int changes_ = 0;
  Snapshot reference_;                         // the simulator's files after an undisturbed run
  Snapshot referenceArchives_;                 // its archives
  std::vector<std::string> referenceHistory_;  // the runs kept after it
  int newestRun_ = 0;                          // its number
  Snapshot referenceKept_;                     // the archives its folder keeps
};

TEST_P(RecordingCrashTest, EveryCrashLeavesWholeArchivesThatUndoTakesBack) {
  CrashAtEveryChange(
      changes_, [&](StillPlatform& os) { return RunKalvoreth(os, Arguments()); },
      [&] {
        ExpectWholeArchives(Work(), {Archives(Base()), referenceArchives_});
        // A power cut may cut short the record written at the run's start or after a swap:
        // the history still reads.
        {
          StillPlatform os = PlatformFor(Work());
          const DivertedMessages quiet;
          EXPECT_EQ(RunCommand(*FindCommand("history"), {}, Work().string(), os), 0);
        }
        // Whatever the stopped run changed, undo takes back: once it has made its folder,
        // before its first swap, the history names it.
        if (NewestRun(Work()) == newestRun_) {
          StillPlatform os = PlatformFor(Work());
          EXPECT_EQ(Undo(os, Work(), {}), 0);
        }
        EXPECT_EQ(Archives(Work()), Archives(Base()));

        StillPlatform os = PlatformFor(Work());
        ASSERT_EQ(RunKalvoreth(os, Arguments()), 0);
        EXPECT_TRUE(SimulatorFiles(Work()) == reference_);
        EXPECT_EQ(EntriesOf(HistoryOf(Work())), referenceHistory_);
        const fs::path folder = HistoryOf(Work()) / referenceHistory_.back();
        Snapshot kept = FilesUnder(folder);
        const std::optional<RunRecord> record = RunRecord::FromText(ReadFileText(folder / "RECORD.TXT"));
        kept.erase("RECORD.TXT");
        EXPECT_TRUE(kept == referenceKept_);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->ending.Text(), "merged");
        ASSERT_EQ(record->databases.size(), 2u);
        EXPECT_EQ(record->databases[0].database, "AIRPORT");
        EXPECT_EQ(record->databases[1].database, "WAYPOINT");
      });
}

INSTANTIATE_TEST_SUITE_P(Runs, RecordingCrashTest, testing::ValuesIn(kRecordingScenarios),
                         NameOf<RecordingScenario>);

// An undo of the last run, or of both runs kept: the first merges into AIRPORT and NAVAID, the
// second (-K -S) into WAYPOINT and twice into AIRPORT, leaving their loose files.
struct UndoScenario {
  const char* what;
  std::vector<std::string> arguments;
  HardLinks hardLinks;
};

void PrintTo(const UndoScenario& scenario, std::ostream* stream) { *stream << scenario.what; }

const UndoScenario kUndoScenarios[] = {
    {"undo", {}, HardLinks::kKept},
    {"undo to the first run", {"--to", "1"}, HardLinks::kKept},
    {"undo to the first run without hard links", {"--to", "1"}, HardLinks::kNone},
};

class UndoCrashTest : public testing::TestWithParam<UndoScenario>, public CrashTestBase {
 protected:
  UndoCrashTest() : CrashTestBase(GetParam().hardLinks) {}

  void SetUp() override {
    SampleInstallation::Make(Base());
    shipped_ = Archives(Base());
    StillPlatform first = PlatformFor(Base());
    ASSERT_EQ(RunKalvoreth(first, {Dex(Base(), "AIRPORT.DEX").string(), Dex(Base(), "NAVAID.DEX").string()}), 0);
    afterFirst_ = Archives(Base());
    StillPlatform second = PlatformFor(Base());
    ASSERT_EQ(RunKalvoreth(second, {"-K", "-S", Dex(Base(), "WAYPOINT.DEX").string(),
                                    Dex(Base(), kAirportShortRecordsDex).string(),
                                    Dex(Base(), "AIRPORT.DEX").string()}),
              0);
    afterSecond_ = Archives(Base());
    ASSERT_FALSE(EntriesOf(Base() / "DATABASE").empty());

    ResetWork();
    StillPlatform os = PlatformFor(Work());
    ASSERT_EQ(Undo(os, Work(), GetParam().arguments), 0);
    changes_ = Changes(os.Log());
    reference_ = SimulatorFiles(Work());
    referenceHistory_ = EntriesOf(HistoryOf(Work()));
    // Undo gives back the archives byte for byte, and DATABASE as it was: empty.
    const bool toFirst = !GetParam().arguments.empty();
    ASSERT_EQ(Archives(Work()), toFirst ? shipped_ : afterFirst_);
    ASSERT_EQ(EntriesOf(Work() / "DATABASE"), std::vector<std::string>{});
    ASSERT_EQ(referenceHistory_, toFirst ? std::vector<std::string>{} : std::vector<std::string>{"000001"});
  }

  int changes_ = 0;
  Snapshot shipped_, afterFirst_, afterSecond_;  // the archives before and after each run
  Snapshot reference_;                           // the simulator's files after an undisturbed undo
  std::vector<std::string> referenceHistory_;
};

TEST_P(UndoCrashTest, EveryCrashLeavesWholeArchivesAndAnotherUndoFinishes) {
  CrashAtEveryChange(
      changes_, [&](StillPlatform& os) { return Undo(os, Work(), GetParam().arguments); },
      [&] {
        ExpectWholeArchives(Work(), {shipped_, afterFirst_, afterSecond_});
        StillPlatform os = PlatformFor(Work());
        ASSERT_EQ(Undo(os, Work(), GetParam().arguments), 0);
        EXPECT_TRUE(SimulatorFiles(Work()) == reference_);
        EXPECT_EQ(EntriesOf(HistoryOf(Work())), referenceHistory_);
      });
}

INSTANTIATE_TEST_SUITE_P(Undos, UndoCrashTest, testing::ValuesIn(kUndoScenarios), NameOf<UndoScenario>);

}  // namespace
