// Runs the built tool for what the front end alone decides: usage, switches, list files, the
// error report and the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <regex>

#include "tests/support/LittleEndian.h"
#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"

namespace {

constexpr const char* kBanner =
    "Kalvoreth 1.2\n"
    "Installs navigation-data updates (DEX files) into Vantra II.\n"
    "\n";
constexpr const char* kUsage =
    "You must supply the name of the DEX file to import.\n"
    "You can also use the following options:\n"
    "  -S  Update DEX sizes from Vantra1 DEX\n"
    "  -R  Match Runway based on Airport/Runway instead of key\n"
    "  -1  Do all Vantra 1 conversions (implies -R and -S)\n"
    "  -K  Keep files after packing into POD\n"
    "  -P  Pause on error\n"
    "  -PX Pause on exit\n"
    "\nIf DEX filename begins with \"@\" it is read as a list of DEX files.\n";

// Runs the tool in `box`, with no stored or explicit simulator directory unless `simulator` is given.
ToolResult RunIn(const TempDir& box, std::vector<std::string> arguments, const std::string& simulator = {}) {
  ToolRun run;
  run.arguments = std::move(arguments);
  run.workingDirectory = box.Path().string();
  run.environment["XDG_CONFIG_HOME"] = box / "config";
  if (!simulator.empty()) run.simulatorDirectory = simulator;
  return RunTool(KALVORETH_BINARY, run);
}

// An archive with no entries: a bare POD2 header.
Bytes EmptyArchive() { return ByteBuilder().Raw("POD2").Zeros(4).Text("Empty", 80).U32(0).Zeros(4).Get(); }

// A simulator directory whose eight archives are empty, and a stand-in for the simulator's
// program, without which a stored directory (Windows' registry value) counts as missing.
void MakeInstallation(const TempDir& box) {
  box.Write("sim/VANTRA2.EXE", "MZ");
  for (const char* stem : {"AIRPORT", "COMM", "ILS", "NAVAID", "RUNWAY", "ATSROUTE", "OBSTRUCT", "WAYPOINT"})
    box.Write(std::string("sim/SYSTEM/") + stem + ".POD", EmptyArchive());
}

// Checks that `output` is exactly one error report with `message` and `code`, raised in a
// source file named relative to the repository.
void ExpectReport(const std::string& output, const std::string& message, std::uint32_t code) {
  const std::regex report(
      "An error has occurred:\n(.*)\nError code (0x[0-9a-f]+) in ([A-Za-z]+/[A-Za-z]+\\.cpp), line [0-9]+\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(output, match, report)) << output;
  EXPECT_EQ(match[1], message);
  char hexadecimal[16];
  std::snprintf(hexadecimal, sizeof hexadecimal, "0x%x", static_cast<unsigned>(code));
  EXPECT_EQ(match[2], hexadecimal);
}

TEST(FrontEndTest, UsageTextWhenThereIsNothingToDo) {
  const TempDir box;
  box.Write("empty-lines.txt", "\r\n\n  \t\n\f\n");
  const std::vector<std::vector<std::string>> cases = {
      {},                    // no arguments
      {"/?"},                // how Windows programs are asked for their usage
      {"-px"},               // a valid switch, but no name
      {"-"},                 // a lone dash
      {"a.dex", "-Q"},       // an unknown switch after a name: nothing is merged
      {"@empty-lines.txt"},  // a list file without names
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const ToolResult result = RunIn(box, arguments);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, std::string(kBanner) + kUsage);
    EXPECT_EQ(result.standardOutput, "");
  }
}

TEST(FrontEndTest, ReportsTheFirstErrorWithItsCodeAndStatus) {
  const TempDir box;
  box.Write("empty.txt", "");
  MakeInstallation(box);
  box.Write("sim/DATABASE", "a file where the directory should be");
  struct Case {
    std::vector<std::string> arguments;
    std::string simulator;
    std::string message;
    std::uint32_t code;
  };
  // Without a simulator directory the tool would ask the user, who is not there to answer: a
  // run without a terminal or a desktop gives up at once.
  const Case cases[] = {
      {{"@missing.txt"}, "", "Unable to open missing.txt", 0x2},
      {{"@empty.txt"}, "", "Unable to map file empty.txt", 0x3ee},
      {{"a.dex"}, "", "Cannot find Vantra2 directory", 0x3},
      {{"-P", "a.dex"}, box / "sim", "DATABASE is not a directory", 0x30001},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::PrintToString(test.arguments));
    const ToolResult result = RunIn(box, test.arguments, test.simulator);
    EXPECT_EQ(result.exitStatus, ErrorExitStatus(test.code));
    EXPECT_EQ(result.standardError, kBanner);
    ExpectReport(result.standardOutput, test.message, test.code);
  }
}

// A report of any length arrives whole, its last line included.
TEST(FrontEndTest, ALongPathDoesNotCutTheReport) {
  const TempDir box;
  MakeInstallation(box);
  std::string dex = box.Path().string();
  while (dex.size() < 2'000) dex += "/" + std::string(150, 'd');
  dex.resize(2'000 - 6);
  dex += "/A.DEX";
  const ToolResult result = RunIn(box, {dex}, box / "sim");
  const std::string head = "An error has occurred:\nUnable to open " + dex + "\nError code 0x";
  EXPECT_TRUE(result.standardOutput.starts_with(head)) << result.standardOutput;
  const std::string tail = result.standardOutput.substr(std::min(head.size(), result.standardOutput.size()));
  EXPECT_TRUE(std::regex_match(tail, std::regex("[0-9a-f]+ in PodLib/MappedFile\\.cpp, line [0-9]+\n")))
      << tail;
  EXPECT_NE(result.exitStatus, 0);
}

}  // namespace
