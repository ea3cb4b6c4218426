// The front end of kalvoreth-db through the binary: usage, help and the statuses they give.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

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
  for (const char* help : {"--help", "/?"}) {
    SCOPED_TRACE(help);
    const ToolResult result = RunDbTool(box, {help});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.standardOutput.starts_with("usage: kalvoreth-db [--dir SIMDIR] COMMAND [ARGUMENTS]\n"))
        << result.standardOutput;
    EXPECT_EQ(result.standardError, "");
  }
  const ToolResult command = RunDbTool(box, {"dump", "/?"});
  EXPECT_EQ(command.exitStatus, 0);
  EXPECT_TRUE(command.standardOutput.starts_with("usage: kalvoreth-db [--dir SIMDIR] dump SOURCE")) << command.standardOutput;
}

// Returns the names of the commands that `usage` lists: the first word of each line indented by
// two spaces after "Commands:", up to the next empty line.
std::vector<std::string> ListedCommands(const std::string& usage) {
  std::vector<std::string> names;
  std::istringstream lines(usage.substr(usage.find("Commands:\n") + 10));
  for (std::string line; std::getline(lines, line) && !line.empty();)
    if (line.starts_with("  ") && line[2] != ' ') names.push_back(line.substr(2, line.find(' ', 2) - 2));
  return names;
}

// A line as wide as the console wraps on its own, and the console then shows an empty line
// after it: every line stays within 79 columns.
TEST(DbToolFrontEndTest, EveryHelpLineOfBothProgramsFitsAnEightyColumnConsole) {
  const TempDir box;
  ToolRun usage;
  usage.workingDirectory = box.Path().string();
  std::vector<std::pair<std::string, std::string>> texts = {
      {"kalvoreth", RunTool(KALVORETH_BINARY, usage).standardError},
      {"kalvoreth-db --help", RunDbTool(box, {"--help"}).standardOutput},
      {"kalvoreth-db with a wrong command line", RunDbTool(box, {"frobnicate"}).standardError},
  };
  const std::vector<std::string> commands = ListedCommands(texts[1].second);
  EXPECT_GE(commands.size(), 11u) << texts[1].second;
  for (const std::string& command : commands)
    texts.emplace_back("kalvoreth-db " + command + " --help", RunDbTool(box, {command, "--help"}).standardOutput);
  for (const auto& [what, text] : texts) {
    SCOPED_TRACE(what);
    EXPECT_GT(text.size(), 100u);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  }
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
