// kalvoreth-db's output is a document: every command whose standard output takes nothing (a full
// disk) fails with the system's code and says so where the user can still read it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/dbtool/SampleSimulator.h"

namespace {

TEST(FullDeviceTest, EveryCommandWhoseOutputIsLostFailsAndSaysSoOnStandardError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const SampleSimulator sim;
  const std::vector<std::vector<std::string>> commands = {
      {"status"},
      {"status", "--json"},
      {"list", sim.Archive("AIRPORT").string()},
      {"verify"},
      {"preview", sim.DexPath("AIRPORT.DEX")},
      {"dump", "AIRPORT"},
      {"history"},
      {"--help"},
      {"verify", "--help"},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command.front() + (command.size() > 1 ? " " + command[1] : ""));
    ToolRun run;
    run.arguments = {"-c", "exec \"$0\" \"$@\" >/dev/full", KALVORETH_DB_BINARY};
    run.arguments.insert(run.arguments.end(), command.begin(), command.end());
    run.simulatorDirectory = sim.Root().string();
    run.environment["XDG_CONFIG_HOME"] = sim.Box() / "config";
    const ToolResult result = RunTool("/bin/sh", run);
    EXPECT_EQ(result.exitStatus, ErrorExitStatus(0x70));
    EXPECT_NE(result.standardError.find("Unable to write to standard output\nError code 0x70 in "), std::string::npos)
        << result.standardError;
  }
}

}  // namespace
