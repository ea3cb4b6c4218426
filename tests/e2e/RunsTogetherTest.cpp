// Runs started together on one installation, through the built programs: each waits for the
// installation lock, so every run exits as it would alone and the installation ends holding
// every update, whole. A helper program holds the lock while the runs are started, so that they
// are all waiting at once, whatever the machine's speed.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/RunTool.h"
#include "tests/support/StartedTool.h"
#include "tests/support/TempDir.h"
#include "tools/SampleInstallation.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kWaiting = "Waiting for another run on this installation to finish";
constexpr const char* kMerged = "Database merge successful!\n";
constexpr double kPatienceSeconds = 20;

class RunsTogetherTest : public testing::Test {
 protected:
  fs::path Simulator() const { return box_.Path() / "sim"; }
  ToolRun Run(std::vector<std::string> arguments) const {
    ToolRun run;
    run.arguments = std::move(arguments);
    run.simulatorDirectory = Simulator().string();
    run.workingDirectory = box_.Path().string();
    run.environment["XDG_CONFIG_HOME"] = (box_.Path() / "config").string();
    return run;
  }
  std::unique_ptr<StartedTool> Start(const char* program, std::vector<std::string> arguments) const {
    return std::make_unique<StartedTool>(program, Run(std::move(arguments)), box_.Path());
  }
  ToolResult RunDbTool(std::vector<std::string> arguments) const {
    return RunTool(KALVORETH_DB_BINARY, Run(std::move(arguments)));
  }
  // Starts the helper that holds the lock, and waits until it does.
  std::unique_ptr<StartedTool> HoldLock() const {
    std::unique_ptr<StartedTool> holder = Start(HOLD_INSTALLATION_LOCK_BINARY, {Simulator().string()});
    EXPECT_TRUE(holder->WaitForOutput("held", kPatienceSeconds)) << holder->ErrorSoFar();
    return holder;
  }
  static void ExpectWaiting(const StartedTool& run) {
    EXPECT_TRUE(run.WaitForOutput(kWaiting, kPatienceSeconds, true)) << run.ErrorSoFar();
    EXPECT_FALSE(run.HasEnded()) << "a run went on while another held the installation";
  }

  // Writes `count` WAYPOINT DEX files that split the sample's WAYPOINT.DEX between them, each
  // record in one of them: their keys differ, so the order of their merges does not matter.
  std::vector<std::string> SplitWaypointDex(int count) const {
    const ToolResult dump = RunDbTool({"dump", (Simulator() / "DEX" / "WAYPOINT.DEX").string()});
    EXPECT_EQ(dump.exitStatus, 0) << dump.standardError;
    std::vector<std::string> rows;
    for (std::size_t start = 0; start < dump.standardOutput.size();) {
      const std::size_t end = dump.standardOutput.find('\n', start);
      rows.push_back(dump.standardOutput.substr(start, end - start + 1));
      start = end + 1;
    }
    std::vector<std::string> parts(static_cast<std::size_t>(count), rows.front());
    for (std::size_t row = 1; row < rows.size(); ++row) parts[(row - 1) % parts.size()] += rows[row];
    std::vector<std::string> dexFiles;
    for (std::size_t part = 0; part < parts.size(); ++part) {
      const std::string csv = box_.Write("part" + std::to_string(part) + ".csv", parts[part]);
      dexFiles.push_back((box_.Path() / ("PART" + std::to_string(part) + ".DEX")).string());
      const ToolResult made = RunDbTool({"make-dex", "WAYPOINT", csv, "--out", dexFiles.back()});
      EXPECT_EQ(made.exitStatus, 0) << made.standardError;
    }
    return dexFiles;
  }

  // Checks what every test here ends with: verify finds nothing wrong, and no temporary or
  // loose file is left.
  void ExpectWholeInstallation() const {
    const ToolResult verify = RunDbTool({"verify"});
    EXPECT_EQ(verify.exitStatus, 0) << verify.standardOutput;
    for (const auto& [name, bytes] : SimulatorFiles(Simulator())) {
      EXPECT_FALSE(name.starts_with("DATABASE/")) << name;
      EXPECT_FALSE(name.ends_with(".TMP") || name.ends_with(".NEW")) << name;
    }
  }

  TempDir box_;
  SampleInstallation sample_ = SampleInstallation::Make(Simulator());
};

TEST_F(RunsTogetherTest, RunsStartedTogetherEachMergeTheirUpdate) {
  for (const int count : {2, 4}) {
    SCOPED_TRACE(testing::Message() << count << " runs");
    fs::remove_all(Simulator());
    SampleInstallation::Make(Simulator());
    const std::vector<std::string> dexFiles = SplitWaypointDex(count);

    std::unique_ptr<StartedTool> holder = HoldLock();
    std::vector<std::unique_ptr<StartedTool>> runs;
    for (const std::string& dex : dexFiles) runs.push_back(Start(KALVORETH_BINARY, {dex}));
    for (const auto& run : runs) ExpectWaiting(*run);
    holder->Wait();
    for (const auto& run : runs) {
      const ToolResult result = run->Wait();
      EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
      EXPECT_TRUE(result.standardOutput.ends_with(kMerged)) << result.standardOutput;
    }
    ExpectWholeInstallation();
    const std::string together = RunDbTool({"dump", "WAYPOINT"}).standardOutput;

    // The same DEX files one after another, on a fresh installation, give the same records.
    fs::remove_all(Simulator());
    SampleInstallation::Make(Simulator());
    for (const std::string& dex : dexFiles) {
      const ToolResult result = RunTool(KALVORETH_BINARY, Run({dex}));
      ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
      EXPECT_EQ(result.standardError.find(kWaiting), std::string::npos) << "a run alone waited";
    }
    EXPECT_EQ(together, RunDbTool({"dump", "WAYPOINT"}).standardOutput);
  }
}

TEST_F(RunsTogetherTest, AKilledRunNeverBlocksTheNext) {
  std::unique_ptr<StartedTool> holder = HoldLock();
  std::unique_ptr<StartedTool> run = Start(KALVORETH_BINARY, {(Simulator() / "DEX" / "AIRPORT.DEX").string()});
  ExpectWaiting(*run);
  EXPECT_NE(run->ErrorSoFar().find("(process " + std::to_string(holder->Pid()) + ", hold-installation-lock)"),
            std::string::npos)
      << run->ErrorSoFar();
  holder->Kill(SIGKILL);
  const ToolResult result = run->Wait();
  EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
  ExpectWholeInstallation();
}

TEST_F(RunsTogetherTest, RestoreAndMergeStartedTogetherBothFinish) {
  ASSERT_EQ(RunTool(KALVORETH_BINARY, Run({(Simulator() / "DEX" / "AIRPORT.DEX").string()})).exitStatus, 0);
  std::unique_ptr<StartedTool> holder = HoldLock();
  std::unique_ptr<StartedTool> restore = Start(KALVORETH_DB_BINARY, {"restore", "AIRPORT"});
  std::unique_ptr<StartedTool> merge =
      Start(KALVORETH_BINARY, {"-S", (Simulator() / "DEX" / "AIRPORT_SHORT.DEX").string()});
  ExpectWaiting(*restore);
  ExpectWaiting(*merge);
  holder->Wait();
  const ToolResult restored = restore->Wait();
  const ToolResult merged = merge->Wait();
  EXPECT_EQ(restored.exitStatus, 0) << restored.standardOutput;
  EXPECT_EQ(merged.exitStatus, 0) << merged.standardOutput;
  ExpectWholeInstallation();
}

TEST_F(RunsTogetherTest, ReadersWaitForAMergeAndStatusNamesItWithoutWaiting) {
  std::unique_ptr<StartedTool> holder = HoldLock();
  const ToolResult status = RunDbTool({"status", "--json"});
  EXPECT_EQ(status.exitStatus, 0);
  EXPECT_NE(status.standardOutput.find("\"lock\": {\n    \"pid\": " + std::to_string(holder->Pid()) +
                                       ",\n    \"program\": \"hold-installation-lock\"\n  }"),
            std::string::npos)
      << status.standardOutput;
  std::unique_ptr<StartedTool> verify = Start(KALVORETH_DB_BINARY, {"verify"});
  ExpectWaiting(*verify);
  holder->Wait();
  EXPECT_EQ(verify->Wait().exitStatus, 0);
  EXPECT_NE(RunDbTool({"status", "--json"}).standardOutput.find("\"lock\": null"), std::string::npos);

  // Without a helper, a merge and verify started together a few times: verify never sees the
  // merge half-done, whichever goes first.
  for (int round = 0; round < 5; ++round) {
    std::unique_ptr<StartedTool> merge = Start(KALVORETH_BINARY, {(Simulator() / "DEX" / "NAVAID.DEX").string()});
    std::unique_ptr<StartedTool> reader = Start(KALVORETH_DB_BINARY, {"verify"});
    const ToolResult checked = reader->Wait();
    EXPECT_EQ(checked.exitStatus, 0) << checked.standardOutput;
    EXPECT_EQ(merge->Wait().exitStatus, 0);
  }
}

}  // namespace
