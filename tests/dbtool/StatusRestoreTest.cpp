// kalvoreth-db status and restore through the binaries, on the sample installation.
#include <gtest/gtest.h>

#include <regex>

#include "tests/dbtool/SampleSimulator.h"

namespace {

// Each test gets an installation of its own through `sim_`, so one test's merges and damage do not
// reach the next. Merge changes the installation, StatusMembers reads back what status reports of
// it.
class StatusRestoreTest : public testing::Test {
 protected:
  ToolResult Merge(std::vector<std::string> switches) const {
    // One DEX file for each archive follows the switches, so a single run merges into every
    // database.
    for (const SampleArchive& archive : sim_.Sample().Archives()) switches.push_back(sim_.DexPath(archive.stem + ".DEX"));
    return sim_.RunMerge(switches);
  }
  // Returns the `key` member of each database object of status --json, in order.
  std::vector<std::string> StatusMembers(const std::string& key) const {
    const ToolResult status = sim_.RunDbTool({"status", "--json"});
    EXPECT_EQ(status.exitStatus, 0) << status.standardOutput;
    std::vector<std::string> values;
    // Six spaces of indent pick out the members of the database objects and pass over those at
    // other depths. The value is null, an object or array without another of its kind inside,
    // possibly over several lines, or else the text up to the next comma or line end.
    const std::regex member("\n      \"" + key + "\": (null|\\{[^}]*\\}|\\[[^\\]]*\\]|[^,\n]*)");
    for (std::sregex_iterator it(status.standardOutput.begin(), status.standardOutput.end(), member), end;
         it != end; ++it)
      values.push_back((*it)[1]);
    // One value for each of the eight databases; the caller indexes the result by the position in
    // Archives().
    EXPECT_EQ(values.size(), 8u) << status.standardOutput;
    return values;
  }
  std::filesystem::path Simulator(const char* folder) const { return sim_.Root() / folder; }

  SampleSimulator sim_;
};

TEST_F(StatusRestoreTest, RestoreAllAfterTwoMergesGivesBackTheOriginalArchives) {
  const std::map<std::string, Bytes> original = FilesUnder(Simulator("SYSTEM"));
  ASSERT_EQ(Merge({}).exitStatus, 0);
  // The second merge tells a backup of the original from a copy of the state just before:
  // restoring has to undo both. With -K the merged files stay loose as well, so restore has those
  // to remove too.
  ASSERT_EQ(Merge({"-K"}).exitStatus, 0);

  const std::vector<std::string> backups = StatusMembers("backup");
  const std::vector<std::string> loose = StatusMembers("loose");
  for (std::size_t i = 0; i < sim_.Sample().Archives().size(); ++i) {
    const std::string& stem = sim_.Sample().Archives()[i].stem;
    SCOPED_TRACE(stem);
    EXPECT_NE(backups[i].find("\"SYSTEM\\\\" + stem + ".ZEL\""), std::string::npos) << backups[i];
    EXPECT_NE(loose[i].find("\"DATABASE\\\\" + stem + ".DBD\""), std::string::npos) << loose[i];
  }
  const ToolResult table = sim_.RunDbTool({"status"});
  EXPECT_NE(table.standardOutput.find("Loose files in DATABASE, which shadow their archive's copies:"),
            std::string::npos)
      << table.standardOutput;

  const ToolResult restore = sim_.RunDbTool({"restore", "--all"});
  ASSERT_EQ(restore.exitStatus, 0) << restore.standardOutput;
  EXPECT_NE(restore.standardOutput.find("Removing DATABASE\\WAYPOINT.DBD\n"), std::string::npos);
  EXPECT_NE(restore.standardOutput.find("Restoring SYSTEM\\AIRPORT.POD from SYSTEM\\AIRPORT.ZEL\n"),
            std::string::npos)
      << restore.standardOutput;
  // The maps are compared whole, so the used .ZEL files must be gone too, besides the .POD
  // contents being right.
  EXPECT_EQ(FilesUnder(Simulator("SYSTEM")), original);
  EXPECT_EQ(EntriesOf(Simulator("DATABASE")), std::vector<std::string>{});
  for (const std::string& backup : StatusMembers("backup")) EXPECT_EQ(backup, "null");
  // Restoring used the backups up: nothing is left to restore, and that is said, not an error.
  const ToolResult again = sim_.RunDbTool({"restore", "--all"});
  EXPECT_EQ(again.exitStatus, 0);
  EXPECT_NE(again.standardOutput.find("Skipping AIRPORT: never merged, no backup\n"), std::string::npos)
      << again.standardOutput;
}

TEST_F(StatusRestoreTest, RestoreWithoutABackupChangesNothing) {
  const std::string waypoint = sim_.DexPath("WAYPOINT.DEX");
  // Only WAYPOINT is merged, so it has a backup and AIRPORT has none.
  ASSERT_EQ(sim_.RunMerge({"-K", waypoint}).exitStatus, 0);
  const std::map<std::string, Bytes> before = SimulatorFiles(sim_.Root());

  // The name that can be restored comes first: the missing backup of the second has to be found
  // before anything is changed for the first.
  const ToolResult result = sim_.RunDbTool({"restore", "waypoint", "airport"});
  EXPECT_EQ(result.exitStatus, ErrorExitStatus(0x30002));
  const std::regex report("An error has occurred:\nNo backup of .*SYSTEM\\\\AIRPORT\\.POD\n"
                          "Error code 0x30002 in dbtool/commands/Restore\\.cpp, line [0-9]+\n");
  EXPECT_TRUE(std::regex_match(result.standardOutput, report)) << result.standardOutput;
  EXPECT_EQ(SimulatorFiles(sim_.Root()), before);
}

// A plain file where DATABASE belongs stops every merge: status says so among its notes.
TEST_F(StatusRestoreTest, StatusNotesADatabaseThatIsNoDirectory) {
  const std::string note = "DATABASE is not a directory: kalvoreth cannot run until it is moved away.";
  const ToolResult before = sim_.RunDbTool({"status"});
  EXPECT_EQ(before.standardOutput.find("Needs attention:"), std::string::npos) << before.standardOutput;
  sim_.Box().Write("sim/DATABASE", "a file where the directory should be");
  const ToolResult table = sim_.RunDbTool({"status"});
  // A note alone does not make status fail.
  EXPECT_EQ(table.exitStatus, 0);
  EXPECT_TRUE(table.standardOutput.ends_with("\nNeeds attention:\n  - " + note + "\n"))
      << table.standardOutput;
  const ToolResult json = sim_.RunDbTool({"status", "--json"});
  EXPECT_NE(json.standardOutput.find("\n  \"notes\": [\n    \"" + note + "\"\n  ],\n"), std::string::npos)
      << json.standardOutput;
}

TEST_F(StatusRestoreTest, WrongArgumentsGiveTheCommandsUsage) {
  // In order: no database named, --all together with a name, an unknown name, an unknown switch,
  // and an argument that status does not take. The command has to be the first element, as the
  // helper looks for the usage of that name.
  const std::vector<std::string> cases[] = {
      {"restore"}, {"restore", "--all", "airport"}, {"restore", "nowhere"}, {"restore", "--force"}, {"status", "x"},
  };
  sim_.ExpectEachRefusedWithItsUsage(cases);
}

}  // namespace
