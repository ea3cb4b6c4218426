// kalvoreth-db restore in-process, stopped as a killed process at every change it makes to
// the files: each stop must leave whole archives, and a rerun must finish the job.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbtool/CommandTable.h"
#include "tests/support/ArchiveFiles.h"
#include "common/DivertedMessages.h"
#include "tests/support/FaultyPlatform.h"
#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"
#include "tools/SampleInstallation.h"

namespace {

namespace fs = std::filesystem;

int Restore(const fs::path& simulator, platform::Platform& os) {
  const DivertedMessages quiet;
  const std::vector<std::string> all = {"--all"};
  return RunCommand(*FindCommand("restore"), all, simulator.string(), os);
}

TEST(RestoreCrashTest, EveryCrashLeavesWholeArchivesAndARerunFinishes) {
  // Once: the sample after two merges, the second with -K so that loose files are there too.
  const TempDir box;
  const SampleInstallation sample = SampleInstallation::Make(box.Path() / "merged");
  const std::map<std::string, Bytes> original = FilesUnder(sample.Directory() / "SYSTEM");
  for (const char* keep : {"-P", "-K"}) {
    ToolRun run;
    run.arguments = {keep};
    for (const SampleArchive& archive : sample.Archives())
      run.arguments.push_back(sample.Dex(archive.stem + ".DEX").path.string());
    run.simulatorDirectory = sample.Directory().string();
    run.environment["XDG_CONFIG_HOME"] = box / "config";
    ASSERT_EQ(RunTool(KALVORETH_BINARY, run).exitStatus, 0);
  }
  const std::map<std::string, Bytes> merged = FilesUnder(sample.Directory() / "SYSTEM");

  int k = 1;
  for (;; ++k) {
    SCOPED_TRACE(testing::Message() << "crash at change " << k);
    const fs::path simulator = box.Path() / ("crash" + std::to_string(k));
    fs::copy(sample.Directory(), simulator, fs::copy_options::recursive);
    FaultyPlatform os;
    os.CrashAt(k);
    try {
      EXPECT_EQ(Restore(simulator, os), 0);
    } catch (const SimulatedCrash&) {
    }
    if (!os.Crashed()) break;  // ran to the end: every change was a crash point

    for (const SampleArchive& archive : sample.Archives()) {
      const std::string pod = archive.stem + ".POD";
      const std::string zel = archive.stem + ".ZEL";
      const Bytes current = ReadFileBytes(simulator / "SYSTEM" / pod);
      EXPECT_TRUE(current == original.at(pod) || current == merged.at(pod)) << pod;
      EXPECT_NO_THROW(ArchiveFiles(simulator / "SYSTEM" / pod)) << pod;
      if (fs::exists(simulator / "SYSTEM" / zel)) {
        EXPECT_EQ(ReadFileBytes(simulator / "SYSTEM" / zel), original.at(pod)) << zel;
      }
    }
    EXPECT_EQ(Restore(simulator, platform::Default()), 0);
    EXPECT_EQ(FilesUnder(simulator / "SYSTEM"), original);
    EXPECT_EQ(EntriesOf(simulator / "DATABASE"), std::vector<std::string>{});
    fs::remove_all(simulator);
  }
  // Every database: 9 loose files at most, then the move and the directory flush.
  EXPECT_GT(k, 8 * 2);
}

}  // namespace
