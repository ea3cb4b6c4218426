// kalvoreth-db list and extract through the binary: what they show and write is what the
// archive reader reads, and extraction never writes outside its directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/ErrorCodes.h"
#include "tests/dbtool/SampleSimulator.h"
#include "tests/support/LittleEndian.h"

namespace {

namespace fs = std::filesystem;

// A POD2 archive written byte by byte: one entry per name, each holding its name as data.
Bytes Pod2Archive(const std::vector<std::string>& names) {
  ByteBuilder archive;
  archive.Raw("POD2").U32(0).Text("Odd names", 80).U32(static_cast<std::uint32_t>(names.size())).U32(0);
  std::uint32_t nameTable = 0;
  std::uint32_t nameTableSize = 0;
  for (const std::string& name : names) nameTableSize += static_cast<std::uint32_t>(name.size()) + 1;
  std::uint32_t data = 96 + 20 * static_cast<std::uint32_t>(names.size()) + nameTableSize;
  for (const std::string& name : names) {
    archive.U32(nameTable).U32(static_cast<std::uint32_t>(name.size())).U32(data).I32(86'400).U32(0);
    nameTable += static_cast<std::uint32_t>(name.size()) + 1;
    data += static_cast<std::uint32_t>(name.size());
  }
  for (const std::string& name : names) archive.Raw(name).U8(0);
  for (const std::string& name : names) archive.Raw(name);
  return archive.Get();
}

TEST(ListExtractTest, ExtractedFilesAreWhatTheArchiveReaderReads) {
  const SampleSimulator sim;
  for (const SampleArchive& sample : sim.Sample().Archives()) {
    SCOPED_TRACE(sample.stem);
    const fs::path out = sim.Box().Path() / "out" / sample.stem;
    const ToolResult result = sim.RunDbTool({"extract", sample.stem, "--to", out.string()});
    ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;

    std::map<std::string, Bytes> expected;
    for (const auto& [name, bytes] : ArchiveFiles(sample.path))
      expected[name.substr(name.rfind('\\') + 1)] = bytes;
    EXPECT_EQ(FilesUnder(out), expected);
  }
}

TEST(ListExtractTest, ListShowsTheDirectoryInOrderWithFormatAndDescription) {
  const SampleSimulator sim;
  const std::string path = sim.Box().Write("odd.pod", Pod2Archive({"Zeta.DBD", "alpha\\Beta.DBT"}));
  const ToolResult json = sim.RunDbTool({"list", path, "--json"});
  ASSERT_EQ(json.exitStatus, 0) << json.standardOutput;
  EXPECT_EQ(json.standardOutput,
            "{\n"
            "  \"format\": \"POD2\",\n"
            "  \"description\": \"Odd names\",\n"
            "  \"entries\": [\n"
            "    {\n"
            "      \"name\": \"Zeta.DBD\",\n"
            "      \"size\": 8,\n"
            "      \"time\": \"1970-01-02T00:00:00\"\n"
            "    },\n"
            "    {\n"
            "      \"name\": \"alpha\\\\Beta.DBT\",\n"
            "      \"size\": 14,\n"
            "      \"time\": \"1970-01-02T00:00:00\"\n"
            "    }\n"
            "  ]\n"
            "}\n");

  // A stem in any case names the installation's archive.
  const ToolResult text = sim.RunDbTool({"list", "waypoint"});
  ASSERT_EQ(text.exitStatus, 0) << text.standardOutput;
  EXPECT_NE(text.standardOutput.find("WAYPOINT.POD: POD3, \"Waypoint database\", 5 entries\n"),
            std::string::npos)
      << text.standardOutput;
  EXPECT_NE(text.standardOutput.find("  2024-01-01T00:00:00  DATABASE\\WPTNAME.DBI\n"), std::string::npos)
      << text.standardOutput;
}

TEST(ListExtractTest, NamesThatClimbLandInsideTheDirectoryByBaseName) {
  const SampleSimulator sim;
  const std::string path = sim.Box().Write(
      "odd.pod", Pod2Archive({"..\\..\\X.DBD", "a/b/../../Y.DBT", "/abs/Z.DBI", "plain.dbi"}));
  const fs::path out = sim.Box().Path() / "deep" / "out";
  const ToolResult all = sim.RunDbTool({"extract", path, "--to", out.string()});
  ASSERT_EQ(all.exitStatus, 0) << all.standardOutput;
  EXPECT_EQ(FilesUnder(out), (std::map<std::string, Bytes>{{"X.DBD", ToBytes("..\\..\\X.DBD")},
                                                           {"Y.DBT", ToBytes("a/b/../../Y.DBT")},
                                                           {"Z.DBI", ToBytes("/abs/Z.DBI")},
                                                           {"plain.dbi", ToBytes("plain.dbi")}}));
  // Nothing beside the archive, the installation and DIR.
  EXPECT_EQ(EntriesOf(sim.Box().Path()), (std::vector<std::string>{"deep", "odd.pod", "sim"}));
  EXPECT_EQ(EntriesOf(sim.Box().Path() / "deep"), (std::vector<std::string>{"out"}));

  // Names match stored names or base names, ignoring case; without --to, the current directory.
  const ToolResult chosen = sim.RunDbTool({"extract", path, "PLAIN.DBI", "..\\..\\x.dbd"});
  ASSERT_EQ(chosen.exitStatus, 0) << chosen.standardOutput;
  EXPECT_EQ(ReadFileText(sim.Box().Path() / "plain.dbi"), "plain.dbi");
  EXPECT_EQ(ReadFileText(sim.Box().Path() / "X.DBD"), "..\\..\\X.DBD");

  const ToolResult unknown =
      sim.RunDbTool({"extract", path, "W.DBD", "--to", (sim.Box().Path() / "none").string()});
  EXPECT_EQ(unknown.exitStatus, ErrorExitStatus(errors::kNoSuchEntry));
  EXPECT_NE(unknown.standardOutput.find("No entry W.DBD in "), std::string::npos) << unknown.standardOutput;
  EXPECT_FALSE(fs::exists(sim.Box().Path() / "none"));
}

TEST(ListExtractTest, RefusesBaseNamesThatAreNoPlainFile) {
  for (const std::string refused :
       {"DATABASE\\", "DATABASE/", "DATABASE\\.", "..", "a\\..", "C:X.DBD", "DATA\\D:"}) {
    SCOPED_TRACE(refused);
    const SampleSimulator sim;
    const std::string path = sim.Box().Write("odd.pod", Pod2Archive({"GOOD.DBD", refused}));
    const fs::path out = sim.Box().Path() / "out";
    const ToolResult result = sim.RunDbTool({"extract", path, "--to", out.string()});
    EXPECT_EQ(result.exitStatus, ErrorExitStatus(errors::kRefusedEntryName));
    EXPECT_NE(result.standardOutput.find("Refused entry name " + refused + " in "), std::string::npos)
        << result.standardOutput;
    EXPECT_NE(result.standardOutput.find("Error code 0x40001"), std::string::npos) << result.standardOutput;
    // Refused before anything is written, DIR included.
    EXPECT_EQ(EntriesOf(sim.Box().Path()), (std::vector<std::string>{"odd.pod", "sim"}));
  }
}

}  // namespace
