// Where kalvoreth-db finds the simulator directory and says it found it: set-dir, status's
// source, and a --dir that names the wrong folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "PodLib/SimulatorDirectory.h"
#include "dbtool/CommandTable.h"
#include "platform/AbsolutePath.h"
#include "tests/dbtool/SampleSimulator.h"
#include "tests/support/FaultyPlatform.h"
#include "tests/support/Raised.h"

namespace {

namespace fs = std::filesystem;

// Records what set-dir stores instead of storing it, or answers with `storeStatus`.
class StoreRecorder final : public FaultyPlatform {
 public:
  // Only a call answered with kOk is recorded. An empty `stored` therefore means that no directory
  // was accepted, whether set-dir never got as far as storing or was answered with an error.
  platform::Status StoreSimulatorDirectory(const std::string& directory) override {
    if (storeStatus == platform::kOk) stored.push_back(directory);
    return storeStatus;
  }
  std::string SimulatorDirectoryStore() override { return "the store"; }
  platform::Status storeStatus = platform::kOk;
  std::vector<std::string> stored;
};

// Runs set-dir in-process with no simulator directory passed along, so its arguments alone name
// the folder. Wrong usage comes back as the returned status, while a refused folder or a failed
// store leaves as an exception, which is why those cases go through RaisedCode and RaisedMessage.
int SetDir(const std::vector<std::string>& arguments, platform::Platform& os) {
  return RunCommand(*FindCommand("set-dir"), arguments, std::nullopt, os);
}

TEST(SimulatorDirectoryCommandsTest, SetDirStoresOnlyAFolderThatHoldsTheSimulatorAbsolute) {
  const TempDir box;
  // The program's name is in mixed case here and in capitals in the refusal below, so this folder
  // passes only if the check accepts a spelling other than the one it prints.
  box.Write("Sim/Vantra2.exe", "MZ");
  box.Write("Sim/SYSTEM/AIRPORT.POD", "POD3");
  // The `/./` at the end keeps this from being the plain spelling of the folder: what is stored
  // has to equal what AbsolutePath makes of it.
  const std::string given = box / "Sim" + "/./";
  {
    StoreRecorder os;
    EXPECT_EQ(SetDir({given}, os), 0);
    ASSERT_EQ(os.stored.size(), 1u);
    EXPECT_EQ(os.stored[0], platform::AbsolutePath(given));
    EXPECT_TRUE(platform::IsAbsolutePath(os.stored[0]));
  }
  {
    StoreRecorder os;
    // SYSTEM exists and holds an archive, so the refusal is for the missing program and not for a
    // missing folder.
    const std::string system = box / "Sim" + "/SYSTEM";
    EXPECT_EQ(RaisedCode([&] { SetDir({system}, os); }), platform::kErrorPathNotFound);
    EXPECT_EQ(RaisedMessage([&] { SetDir({system}, os); }),
              "Cannot find Vantra2 directory: no VANTRA2.EXE in " + platform::AbsolutePath(system));
    EXPECT_TRUE(os.stored.empty());
  }
  {
    StoreRecorder os;
    // The folder is a good one, so the run gets past the check for the program and fails only at
    // the store, whose error code must come through unchanged.
    os.storeStatus = platform::kErrorAccessDenied;
    EXPECT_EQ(RaisedCode([&] { SetDir({given}, os); }), platform::kErrorAccessDenied);
    EXPECT_EQ(RaisedMessage([&] { SetDir({given}, os); }), "Unable to store the simulator directory in the store");
    EXPECT_TRUE(os.stored.empty());
  }
  StoreRecorder os;
  // set-dir takes exactly one argument: none and two both end in the usage status, without an
  // exception.
  EXPECT_EQ(SetDir({}, os), kUsageStatus);
  EXPECT_EQ(SetDir({given, given}, os), kUsageStatus);
  EXPECT_TRUE(os.stored.empty());
}

TEST(SimulatorDirectoryCommandsTest, StatusSaysWhereTheDirectoryCameFrom) {
  const SampleSimulator sim;
  const std::string printed = PrintedSimulatorDirectory(sim.Root().string());
#ifdef _WIN32
  // RunTool puts it where the simulator's installer does.
  const std::string source =
      "the registry value PATH of HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Quorvane\\Vantra II";
  const std::string origin = "stored";
#else
  const std::string source = "VANTRA2_DIR";
  const std::string origin = "explicit";
#endif
  const ToolResult found = sim.RunDbTool({"status"});
  ASSERT_EQ(found.exitStatus, 0) << found.standardOutput;
  EXPECT_TRUE(found.standardOutput.starts_with("Simulator directory: " + printed + " (from " + source + ")\n\n"))
      << found.standardOutput;
  const ToolResult json = sim.RunDbTool({"status", "--json"});
  EXPECT_NE(json.standardOutput.find("\"simulatorDirectoryOrigin\": \"" + origin + "\""), std::string::npos);

  // RunDbTool still passes the same directory the usual way as well, so both routes lead to one
  // folder and only the source shows that --dir came first.
  const ToolResult given = sim.RunDbTool({"--dir", sim.Root().string(), "status"});
  EXPECT_TRUE(given.standardOutput.starts_with("Simulator directory: " + printed + " (from --dir)\n\n"))
      << given.standardOutput;
  const ToolResult givenJson = sim.RunDbTool({"--dir", sim.Root().string(), "status", "--json"});
  // The two-space indent and the line ends pin both members to the top level of the object, one
  // right after the other.
  EXPECT_NE(givenJson.standardOutput.find("  \"simulatorDirectoryOrigin\": \"given\",\n"
                                          "  \"simulatorDirectorySource\": \"--dir\",\n"),
            std::string::npos)
      << givenJson.standardOutput;
}

TEST(SimulatorDirectoryCommandsTest, ADirWithoutTheSimulatorsProgramIsRefused) {
  const SampleSimulator sim;
  const std::string system = (sim.Root() / "SYSTEM").string();
  for (const char* command : {"status", "verify"}) {
    SCOPED_TRACE(command);
    const ToolResult result = sim.RunDbTool({"--dir", system, command});
    EXPECT_EQ(result.exitStatus, ErrorExitStatus(platform::kErrorPathNotFound));
    // The pattern has to match the whole output, so nothing may be printed before or after the
    // report. The source line number stays open, since it moves with edits.
    const std::regex report("An error has occurred:\nCannot find Vantra2 directory: no VANTRA2\\.EXE in (.*)\n"
                            "Error code 0x3 in dbtool/Installation\\.cpp, line [0-9]+\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(result.standardOutput, match, report)) << result.standardOutput;
    EXPECT_EQ(match[1], PrintedSimulatorDirectory(system));
  }
}

#ifndef _WIN32
// Runs kalvoreth-db with only the stored-path file under `config` to find the simulator by.
ToolResult RunWithStoredPath(const SampleSimulator& sim, const fs::path& config, std::vector<std::string> arguments) {
  ToolRun run;
  run.arguments = std::move(arguments);
  // set-dir is given the relative path `sim`, which names the installation only from this
  // directory.
  run.workingDirectory = sim.Box().Path().string();
  run.environment["XDG_CONFIG_HOME"] = config.string();
  return RunTool(KALVORETH_DB_BINARY, run);
}

TEST(SimulatorDirectoryCommandsTest, SetDirStoresWhereTheNextRunLooksAndAStaleValueCountsAsMissing) {
  const SampleSimulator sim;
  const fs::path config = sim.Box().Path() / "config";
  const std::string stored = (config / "kalvoreth" / "vantra2-path").string();
  // Relative to the working directory of the run: stored absolute.
  const ToolResult set = RunWithStoredPath(sim, config, {"set-dir", "sim"});
  ASSERT_EQ(set.exitStatus, 0) << set.standardOutput;
  EXPECT_EQ(set.standardOutput, "Stored " + sim.Root().string() + " in " + stored + "\n");
  EXPECT_EQ(ReadFileText(stored), sim.Root().string() + "\n");
  const ToolResult status = RunWithStoredPath(sim, config, {"status"});
  // status prints the directory with a slash at its end, which the stored line does not have.
  EXPECT_TRUE(status.standardOutput.starts_with("Simulator directory: " + sim.Root().string() + "/ (from " + stored +
                                                ")\n"))
      << status.standardOutput;

  // Each content replaces what set-dir wrote. The relative `sim` would lead to the installation
  // from the run's working directory, so it is turned down for being relative and not because
  // nothing is there.
  const struct {
    const char* what;
    std::string content;
    bool found;
  } cases[] = {
      {"in quotes, as Explorer copies a path", "\"" + sim.Root().string() + "\"\n", true},
      {"a folder without the program", (sim.Root() / "SYSTEM").string() + "\n", false},
      {"a relative path", "sim\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim.Box().Write("config/kalvoreth/vantra2-path", c.content);
    const ToolResult result = RunWithStoredPath(sim, config, {"status"});
    if (c.found) {
      EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
      EXPECT_TRUE(result.standardOutput.starts_with("Simulator directory: " + sim.Root().string() + "/ ("))
          << result.standardOutput;
    } else {
      // No terminal to ask on: the run ends as when nothing is stored.
      EXPECT_EQ(result.exitStatus, ErrorExitStatus(platform::kErrorPathNotFound));
      EXPECT_TRUE(result.standardOutput.starts_with("An error has occurred:\nCannot find Vantra2 directory\n"))
          << result.standardOutput;
    }
  }
  // While VANTRA2_DIR is set, set-dir says that it comes first.
  ToolRun run;
  run.arguments = {"set-dir", sim.Root().string()};
  run.environment["XDG_CONFIG_HOME"] = config.string();
  // The new value is stored even so; the second line of the output names the directory that wins.
  // The folder argument is absolute because this run sets no working directory.
  run.simulatorDirectory = "/elsewhere";  // VANTRA2_DIR
  EXPECT_EQ(RunTool(KALVORETH_DB_BINARY, run).standardOutput,
            "Stored " + sim.Root().string() + " in " + stored + "\nWhile VANTRA2_DIR is set, kalvoreth takes /elsewhere instead\n");
}
#endif

}  // namespace
