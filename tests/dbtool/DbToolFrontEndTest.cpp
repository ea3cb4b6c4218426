// The front end of kalvoreth-db through the binary: usage, help and the statuses they give.
#include <gtest/gtest.h>

#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"

namespace {

ToolResult RunDbTool(const TempDir& box, std::vector<std::string> arguments) {
  ToolRun run;
  run.arguments = std::move(arguments);
  run.workingDirectory = box.Path().string();
  run.environment["XDG_CONFIG_HOME"] = box / "config";
  return RunTool(KALVORETH_DB_BINARY, run);
}

TEST(DbToolFrontEndTest, HelpGoesToStandardOutput) {
  const TempDir box;
  const ToolResult result = RunDbTool(box, {"--help"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.standardOutput.starts_with("usage: kalvoreth-db [--dir SIMDIR] COMMAND [ARGUMENTS]\n"))
      << result.standardOutput;
  EXPECT_EQ(result.standardError, "");
}

TEST(DbToolFrontEndTest, WrongCommandLinesGiveTheUsageAndStatus64) {
  const struct {
    std::vector<std::string> arguments;
    const char* complaint;
  } cases[] = {
      {{}, "kalvoreth-db: no command given\n"},
      {{"frobnicate"}, "kalvoreth-db: unknown command frobnicate\n"},
      {{"--verbose", "status"}, "kalvoreth-db: unknown switch --verbose\n"},
      {{"--dir"}, "kalvoreth-db: --dir needs a value\n"},
      {{"--dir", "", "status"}, "kalvoreth-db: --dir needs a value\n"},
      {{"--dir=", "status"}, "kalvoreth-db: --dir needs a value\n"},
      {{"--dir", "/tmp"}, "kalvoreth-db: no command given\n"},
  };
  const TempDir box;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.complaint);
    const ToolResult result = RunDbTool(box, c.arguments);
    EXPECT_EQ(result.exitStatus, 64);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_TRUE(result.standardError.starts_with(std::string(c.complaint) + "usage: kalvoreth-db"))
        << result.standardError;
  }
}

}  // namespace
