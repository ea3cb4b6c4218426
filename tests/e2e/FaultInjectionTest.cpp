// Runs a whole merge in-process on a platform that fails one kind of file operation at its
// k-th call, for every k until the merge no longer reaches the fault, once with a single
// failure and once with every later call failing too (or runs out of memory at its k-th call);
// then on a platform that crashes at its k-th change to the files, for every k, as a killed
// process and as a power cut. After each failure or crash it checks what the user is left
// with: the report carries the injected code, SYSTEM holds only whole archives (the old one or
// the new one under the archive's name, the original as the backup), DATABASE holds only whole
// files, and a rerun without faults ends exactly as an undisturbed run does.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "PodLib/PodList.h"
#include "app/RunLoop.h"
#include "common/FormatText.h"
#include "platform/ExitStatus.h"
#include "tests/support/ArchiveFiles.h"
#include "common/DivertedMessages.h"
#include "tests/support/FaultyPlatform.h"
#include "tests/support/Raised.h"
#include "tests/support/StillPlatform.h"
#include "tests/support/TempDir.h"
#include "tools/SampleInstallation.h"

namespace {

namespace fs = std::filesystem;

// Files under the simulator directory by relative path ("SYSTEM/AIRPORT.POD").
using Snapshot = std::map<std::string, Bytes>;

Snapshot Take(const fs::path& simulator) {
  Snapshot files;
  for (const char* folder : {"SYSTEM", "DATABASE"}) {
    for (auto& [name, bytes] : FilesUnder(simulator / folder)) files[std::string(folder) + "/" + name] = std::move(bytes);
  }
  return files;
}

// Names the files that differ between two snapshots, for a readable failure.
std::string Differences(const Snapshot& actual, const Snapshot& expected) {
  std::string text;
  for (const auto& [name, bytes] : actual) {
    const auto other = expected.find(name);
    if (other == expected.end())
      text += " extra " + name;
    else if (other->second != bytes)
      text += " changed " + name;
  }
  for (const auto& [name, bytes] : expected)
    if (!actual.contains(name)) text += " missing " + name;
  return text;
}

// Every file of an archive, by the relative path it comes from ("DATABASE/AIRPORT.DBD").
Snapshot ArchiveFilesByPath(const fs::path& path) {
  Snapshot files;
  for (auto& [name, bytes] : ArchiveFiles(path)) {
    std::string relative = name;
    for (char& c : relative) c = c == '\\' ? '/' : c;
    files[relative] = std::move(bytes);
  }
  return files;
}

// One kind of operation to fail, with the code a real failure of that kind would give.
struct FaultKind {
  const char* what;
  unsigned mask;
  platform::Status code;
  bool alsoOnce = true;  // false: only from the k-th call on
  bool outOfMemory = false;  // a std::bad_alloc thrown at the k-th call, once, instead of `code`
};

constexpr FaultKind kFaultKinds[] = {
    {"map", FaultyPlatform::kMap, platform::kErrorAccessDenied},
    {"list", FaultyPlatform::kList, platform::kErrorAccessDenied},
    {"create", FaultyPlatform::kCreate, platform::kErrorAccessDenied},
    {"write", FaultyPlatform::kWrite, platform::kErrorDiskFull},
    {"flush", FaultyPlatform::kFlush, platform::kErrorDiskFull},
    {"close", FaultyPlatform::kClose, platform::kErrorDiskFull},
    {"make directory", FaultyPlatform::kMakeDirectory, platform::kErrorAccessDenied},
    {"move", FaultyPlatform::kMoveNoReplace | FaultyPlatform::kMoveReplacing, platform::kErrorAccessDenied},
    {"link", FaultyPlatform::kLink, platform::kErrorAccessDenied},
    {"flush directory", FaultyPlatform::kFlushDirectory, platform::kErrorIoDevice},
    {"delete", FaultyPlatform::kRemove, platform::kErrorAccessDenied},
    {"lock", FaultyPlatform::kLock, platform::kErrorAccessDenied},
    // The disk fills up for good: the cleanup after the first failure fails too, so whatever
    // a failed write leaves behind stays where it was written.
    {"any", FaultyPlatform::kEveryOperation, platform::kErrorDiskFull, false},
    // Memory runs out somewhere in the run: it must end as every failure does, with a report.
    {"allocation", FaultyPlatform::kEveryOperation, platform::kErrorNotEnoughMemory, true, true},
};

// A merge to disturb: the switches, whether the installation was merged into before (so that
// a backup exists and only the replacement remains), and whether the backup can be a second
// name of the archive or has to be a copy.
struct Scenario {
  const char* what;
  bool keepFiles;
  bool mergedBefore;
  HardLinks hardLinks = HardLinks::kKept;
};

constexpr Scenario kScenarios[] = {
    {"first merge", false, false},
    {"first merge with -K", true, false},
    {"first merge without hard links", false, false, HardLinks::kNone},
    {"second merge", false, true},
    {"second merge with -K", true, true},  // the first one's loose files are rewritten
};

// Names the scenario in a failure's parameter line.
void PrintTo(const Scenario& scenario, std::ostream* stream) { *stream << scenario.what; }

constexpr const char* kStem = "AIRPORT";

class FaultInjectionTest : public testing::TestWithParam<Scenario> {
 protected:
  fs::path Pristine() const { return box_.Path() / "pristine"; }
  fs::path Work() const { return box_.Path() / "work"; }
  std::vector<std::string> Arguments() const {
    std::vector<std::string> arguments;
    if (GetParam().keepFiles) arguments.emplace_back("-K");
    arguments.push_back((Work() / "DEX" / (std::string(kStem) + ".DEX")).string());
    return arguments;
  }

  // Makes the working installation a fresh copy of the pristine one.
  void ResetWork() const {
    fs::remove_all(Work());
    fs::copy(Pristine(), Work(), fs::copy_options::recursive);
  }

  // A platform for this scenario's file system, over the working installation.
  StillPlatform Platform() const { return StillPlatform(Work().string(), GetParam().hardLinks); }

  // Runs the program on the working installation; returns its exit status, or kCrashed when
  // the platform crashed.
  static constexpr int kCrashed = -1;
  int Run(FaultyPlatform& os, std::string* report = nullptr) const { return Run(os, Arguments(), report); }
  int Run(FaultyPlatform& os, const std::vector<std::string>& arguments, std::string* report) const {
    const DivertedMessages messages;
    int status = kCrashed;
    try {
      status = RunProgram(arguments, os);
    } catch (const SimulatedCrash&) {
      // The process ends here; its files were closed while the crash unwound.
    }
    CloseAllPods();  // an error leaves the archives open; the next run must not see them
    if (report != nullptr) *report = messages.Text();
    return status;
  }

  void SetUp() override {
    SampleInstallation::Make(Pristine());
    if (GetParam().mergedBefore) {
      // Another DEX of the same database, so that this merge's archive differs from the last.
      ResetWork();
      StillPlatform os = Platform();
      std::vector<std::string> arguments = {"-S",
                                            (Work() / "DEX" / std::string(kAirportShortRecordsDex)).string()};
      if (GetParam().keepFiles) arguments.insert(arguments.begin(), "-K");
      std::string report;
      ASSERT_EQ(Run(os, arguments, &report), 0) << report;
      fs::remove_all(Pristine());
      fs::copy(Work(), Pristine(), fs::copy_options::recursive);
    }
    before_ = Take(Pristine());
    ResetWork();
    StillPlatform os = Platform();
    std::string report;
    ASSERT_EQ(Run(os, &report), 0) << report;
    reference_ = Take(Work());
    undisturbedLog_ = os.Log();
    const std::string pod = std::string("SYSTEM/") + kStem + ".POD";
    const std::string zel = std::string("SYSTEM/") + kStem + ".ZEL";
    newArchive_ = reference_.at(pod);
    ASSERT_NE(newArchive_, before_.at(pod));
    // The backup is the archive from before the first merge, whichever merge this is.
    ASSERT_EQ(reference_.at(zel), GetParam().mergedBefore ? before_.at(zel) : before_.at(pod));
    newFiles_ = ArchiveFilesByPath(Work() / pod);
  }

  // Checks what a failed or crashed run left under the simulator directory; `cleanupFailed`
  // when the run could not remove its temporaries (a persistent fault, a crash).
  void CheckLeftovers(bool cleanupFailed) const {
    const Snapshot after = Take(Work());
    const std::string pod = std::string("SYSTEM/") + kStem + ".POD";
    const std::string tmp = std::string("SYSTEM/") + kStem + ".TMP";
    const std::string zel = std::string("SYSTEM/") + kStem + ".ZEL";
    for (const auto& [name, bytes] : after) {
      SCOPED_TRACE(name);
      const auto old = before_.find(name);
      const bool unchanged = old != before_.end() && old->second == bytes;
      if (name.ends_with(".NEW")) {
        // A temporary whose removal failed too, or was never reached.
        EXPECT_TRUE(cleanupFailed);
      } else if (name == pod) {
        EXPECT_TRUE(unchanged || bytes == newArchive_)
            << "a .POD that is neither the old nor the new archive";
        const std::string path = (Work() / name).string();
        EXPECT_EQ(RaisedCode([&] { PodFile().Open(path); }), 0u);
      } else if (name == tmp) {
        EXPECT_EQ(bytes, newArchive_) << "an incomplete new archive";
      } else if (name == zel) {
        EXPECT_EQ(bytes, reference_.at(zel)) << "a backup that is not the archive from before";
      } else if (name.starts_with("DATABASE/")) {
        const auto packed = newFiles_.find(name);
        EXPECT_TRUE(unchanged || (packed != newFiles_.end() && packed->second == bytes))
            << "a loose file that is neither the old one nor the one the merge writes";
      } else {
        EXPECT_TRUE(unchanged) << "a file the merge does not write";
      }
    }
    // Without -K the packed loose files go once the new archive holds them; nothing else may.
    for (const auto& [name, bytes] : before_) {
      if (after.contains(name) || name == pod) continue;
      EXPECT_TRUE(!GetParam().keepFiles && newFiles_.contains(name)) << name << " vanished";
    }
    // The database is never without its archive, and never without its backup once the
    // archive is the new one.
    EXPECT_TRUE(after.contains(pod)) << "no archive";
    if (after.contains(pod) && after.at(pod) == newArchive_) {
      EXPECT_TRUE(after.contains(zel)) << "the new archive without a backup";
    }
  }

  // Reruns without faults and checks that the installation ends as after an undisturbed run:
  // the same files, byte for byte, and no temporary left.
  void CheckRerun() const {
    StillPlatform os = Platform();
    std::string report;
    ASSERT_EQ(Run(os, &report), 0) << report;
    const Snapshot after = Take(Work());
    EXPECT_TRUE(after == reference_) << "after the rerun:" << Differences(after, reference_);
  }

  // The several hundred runs below, each flushing some forty files, take seconds there.
  TempDir box_{FastScratchDirectory()};
  Snapshot before_;     // the installation before the disturbed merge
  Snapshot reference_;  // the installation after an undisturbed merge
  Bytes newArchive_;    // the archive that an undisturbed merge puts in place
  Snapshot newFiles_;   // its files, by path
  std::vector<FaultyPlatform::Operation> undisturbedLog_;
};

TEST_P(FaultInjectionTest, EveryFailedOperationLeavesWholeFilesAndARerunCompletes) {
  int runs = 0;
  for (const FaultKind& kind : kFaultKinds) {
    for (const bool persistent : {false, true}) {
      if ((!persistent && !kind.alsoOnce) || (persistent && kind.outOfMemory)) continue;
      int calls = 0;
      for (const FaultyPlatform::Operation operation : undisturbedLog_) calls += (operation & kind.mask) != 0;
      for (int k = 1;; ++k) {
        SCOPED_TRACE(testing::Message() << kind.what << " call " << k << (persistent ? " onwards" : " only"));
        ResetWork();
        StillPlatform os = Platform();
        if (kind.outOfMemory) {
          os.RunOutOfMemoryAt(k, kind.mask);
        } else {
          os.FailAt(k, kind.code, persistent, kind.mask);
        }
        std::string report;
        const int status = Run(os, &report);
        ++runs;
        if (!os.Fired()) {
          // Past the last call of this kind: the merge ran undisturbed.
          EXPECT_EQ(k, calls + 1);
          EXPECT_EQ(status, 0) << report;
          EXPECT_TRUE(Take(Work()) == reference_);
          break;
        }
        if (status == 0) {
          // Only the removal of packed loose files may fail unreported: the new archive holds them.
          EXPECT_EQ(kind.mask, FaultyPlatform::kRemove) << report;
        } else {
          EXPECT_EQ(status, platform::ExitStatusForError(kind.code));
          EXPECT_NE(report.find("An error has occurred:\n"), std::string::npos) << report;
          EXPECT_NE(report.find(FormatText("\nError code 0x%x in ", kind.code)), std::string::npos) << report;
          if (kind.outOfMemory) {
            EXPECT_NE(report.find("\nNot enough memory\n"), std::string::npos) << report;
          }
        }
        CheckLeftovers(persistent);
        CheckRerun();
        if (testing::Test::HasFailure()) return;  // one broken k is enough to read
      }
    }
  }
  std::printf("%s: %d disturbed runs, each followed by a rerun\n", GetParam().what, runs);
}

TEST_P(FaultInjectionTest, ACrashAtAnyChangeLeavesWholeFilesAndARerunCompletes) {
  int changes = 0;
  for (const FaultyPlatform::Operation operation : undisturbedLog_)
    changes += (operation & FaultyPlatform::kEveryChange) != 0;
  for (const bool powerCut : {false, true}) {
    for (int k = 1; k <= changes + 1; ++k) {
      SCOPED_TRACE(testing::Message() << (powerCut ? "power cut" : "killed") << " at change " << k << " of "
                                      << changes);
      ResetWork();
      StillPlatform os = Platform();
      os.CrashAt(k);
      std::string report;
      const int status = Run(os, &report);
      if (k > changes) {
        // Past the last change: the merge ran undisturbed, so every change had its crash.
        EXPECT_FALSE(os.Crashed());
        EXPECT_EQ(status, 0) << report;
        EXPECT_TRUE(Take(Work()) == reference_);
        break;
      }
      ASSERT_TRUE(os.Crashed());
      EXPECT_EQ(status, kCrashed) << report;
      if (powerCut) os.CutPower();
      CheckLeftovers(true);
      CheckRerun();
      if (testing::Test::HasFailure()) return;  // one broken k is enough to read
    }
  }
  std::printf("%s: %d crash points, each killed and cut off, each followed by a rerun\n", GetParam().what,
              changes);
}

INSTANTIATE_TEST_SUITE_P(Merges, FaultInjectionTest, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info) {
                           std::string name = info.param.what;
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
