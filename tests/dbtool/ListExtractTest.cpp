// kalvoreth-db list and extract through the binary: what they show and write is what the
// archive reader reads, and extraction never writes outside its directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/ErrorCodes.h"
#include "common/FileName.h"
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
  // Entry data begins after the 96-byte header (4 + 4 + 80 + 4 + 4), 20 bytes per directory entry
  // and the name table. For Zeta.DBD and alpha\Beta.DBT the table takes 9 + 15 = 24 bytes, so the
  // data starts at 96 + 40 + 24 = 160.
  std::uint32_t data = 96 + 20 * static_cast<std::uint32_t>(names.size()) + nameTableSize;
  for (const std::string& name : names) {
    // Name offsets count from the start of the name table, data offsets from the start of the
    // archive. With those two names the second entry gets name offset 9 and data offset 168.
    archive.U32(nameTable).U32(static_cast<std::uint32_t>(name.size())).U32(data).I32(86'400).U32(0);
    nameTable += static_cast<std::uint32_t>(name.size()) + 1;
    data += static_cast<std::uint32_t>(name.size());
  }
  // The zero byte is the + 1 in the offsets above. The data that follows has none, so an entry's
  // size is exactly the length of its name. Both loops must keep the directory's order.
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
    // Keyed by base name, because extraction drops the stored directories. Comparing whole maps
    // also catches a file too many or too few.
    for (const auto& [name, bytes] : ArchiveFiles(sample.path))
      expected[std::string(BaseName(name))] = bytes;
    EXPECT_EQ(FilesUnder(out), expected);
  }
}

TEST(ListExtractTest, ListShowsTheDirectoryInOrderWithFormatAndDescription) {
  const SampleSimulator sim;
  // Zeta stands before alpha, so a listing sorted by name would fail.
  const std::string path = sim.Box().Write("odd.pod", Pod2Archive({"Zeta.DBD", "alpha\\Beta.DBT"}));
  const ToolResult json = sim.RunDbTool({"list", path, "--json"});
  ASSERT_EQ(json.exitStatus, 0) << json.standardOutput;
  // The sizes 8 and 14 are the lengths of the names, since each entry holds its own name. The time
  // 86'400 is one day after the epoch, and JSON escaping doubles the single stored backslash.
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
  // Two levels deep, so that ..\..\X.DBD, if followed, would land in the box itself, where the
  // listing below would show it.
  const fs::path out = sim.Box().Path() / "deep" / "out";
  const ToolResult all = sim.RunDbTool({"extract", path, "--to", out.string()});
  ASSERT_EQ(all.exitStatus, 0) << all.standardOutput;
  // The contents are the stored names, so they prove which entry each file came from.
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
  // The file takes the archive's spelling, not the typed one: x.dbd was asked for and X.DBD is
  // written.
  EXPECT_EQ(ReadFileText(sim.Box().Path() / "X.DBD"), "..\\..\\X.DBD");

  const ToolResult unknown =
      sim.RunDbTool({"extract", path, "W.DBD", "--to", (sim.Box().Path() / "none").string()});
  EXPECT_EQ(unknown.exitStatus, ErrorExitStatus(errors::kNoSuchEntry));
  EXPECT_NE(unknown.standardOutput.find("No entry W.DBD in "), std::string::npos) << unknown.standardOutput;
  // An unknown name fails before the target directory is created.
  EXPECT_FALSE(fs::exists(sim.Box().Path() / "none"));
}

TEST(ListExtractTest, AFileThatIsNoArchiveIsNamed) {
  const SampleSimulator sim;
  const std::string notes = sim.Box().Write("notes.txt", "no archive at all");
  const std::string dex = sim.DexPath("AIRPORT.DEX");
  // A database header that announces five records, and none follow.
  const auto recordSize = static_cast<std::uint32_t>(sim.Sample().Archive("AIRPORT").recordSize);
  // The file ends after 12 + 4 + 4 + 4 + 32 = 56 bytes, while five records would need 5 *
  // recordSize bytes more.
  const std::string shortDbd = sim.Box().Write(
      "short/AIRPORT.DBD", ByteBuilder().Text("AIRPORT.DBD", 12).I32(0).U32(5).U32(recordSize).Zeros(32).Get());
  // Only the start of each message is compared, as the size mismatch goes on with figures. The
  // file must be the second argument of every case, because the loop looks it up as arguments[1].
  const struct {
    std::vector<std::string> arguments;
    std::string report;  // how the message begins
    std::uint32_t code;
  } cases[] = {
      {{"list", notes}, notes + ": Invalid signature (not a POD?)\n", errors::kInvalidSignature},
      {{"extract", notes, "--to", sim.Work("out")}, notes + ": Invalid signature (not a POD?)\n",
       errors::kInvalidSignature},
      {{"dump", notes}, notes + ": Unrecognized extension .TXT\n", errors::kUnrecognizedExtension},
      {{"dump", shortDbd}, shortDbd + ": File size mismatch, computed = ", errors::kFileSizeMismatch},
      {{"list", dex}, dex + ": Invalid signature (not a POD?)\n", errors::kInvalidSignature},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ToolResult result = sim.RunDbTool(c.arguments);
    EXPECT_EQ(result.exitStatus, ErrorExitStatus(c.code));
    EXPECT_TRUE(result.standardOutput.starts_with("An error has occurred:\n" + c.report)) << result.standardOutput;
    EXPECT_NE(result.standardOutput.find(c.arguments[1]), std::string::npos) << result.standardOutput;
  }
}

TEST(ListExtractTest, RefusesBaseNamesThatAreNoPlainFile) {
  // The base names are empty after a trailing separator, are one or two dots, or hold a colon,
  // which Windows reads as a drive or stream mark.
  for (const std::string refused :
       {"DATABASE\\", "DATABASE/", "DATABASE\\.", "..", "a\\..", "C:X.DBD", "DATA\\D:"}) {
    SCOPED_TRACE(refused);
    // A new installation for each name keeps the final listing free of what an earlier round left.
    const SampleSimulator sim;
    // The good entry comes first, so a tool that checked names only while writing would leave
    // GOOD.DBD behind.
    const std::string path = sim.Box().Write("odd.pod", Pod2Archive({"GOOD.DBD", refused}));
    const fs::path out = sim.Box().Path() / "out";
    const ToolResult result = sim.RunDbTool({"extract", path, "--to", out.string()});
    EXPECT_EQ(result.exitStatus, ErrorExitStatus(errors::kRefusedEntryName));
    EXPECT_NE(result.standardOutput.find("Refused entry name " + refused + " in "), std::string::npos)
        << result.standardOutput;
    // 0x40001 does not fit the eight bits of a POSIX exit status, so the text has to carry the
    // full code.
    EXPECT_NE(result.standardOutput.find("Error code 0x40001"), std::string::npos) << result.standardOutput;
    // Refused before anything is written, DIR included.
    EXPECT_EQ(EntriesOf(sim.Box().Path()), (std::vector<std::string>{"odd.pod", "sim"}));
  }
}

// Whatever stands in DIR, a user's file of a temporary's name or a link (where links can be
// made) at the target's or at a temporary's name, nothing is written through it or over it,
// and every entry lands whole under its own name, an entry named like another's temporary too.
TEST(ListExtractTest, WritesNothingThroughOrOverWhatStandsInTheDirectory) {
  const SampleSimulator sim;
  // The four base names differ, so none is refused for sharing one, yet two of them look like
  // temporaries of X.DBT.
  const std::vector<std::string> names = {"DATABASE\\X.DBT", "DATABASE\\X.DBT.NEW", "X.DBT.1.NEW", "Y.DBI"};
  const std::string path = sim.Box().Write("odd.pod", Pod2Archive(names));
  const fs::path out = sim.Box().Path() / "out";
  fs::create_directories(out);
  const std::string usersOwn = sim.Box().Write("out/Y.DBI.NEW", "the user's");
  // The first temporary name Y.DBI gets, taken already.
  const std::string taken = sim.Box().Write("out/Y.DBI.1.NEW", "taken");
  // A directory of its own, so that a write through a link shows up apart from the box and DIR.
  const TempDir outside;
  const std::string victim = outside.Write("VICTIM", "not the tool's");
  // At the target's name, and at the first temporary name X.DBT gets, which an entry then takes.
  std::error_code noLinks;
  // With an error_code the call reports failure instead of throwing, so where links cannot be made
  // the test goes on with the plain files alone.
  fs::create_symlink(victim, out / "X.DBT", noLinks);
  if (!noLinks) fs::create_symlink(victim, out / "X.DBT.1.NEW", noLinks);

  const ToolResult result = sim.RunDbTool({"extract", path, "--to", out.string()});
  ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
  // Six files stand in DIR afterwards, but the count covers only the four entries extracted.
  EXPECT_EQ(result.standardOutput, "Extracted 4 files into " + out.string() + "\n");
  const std::map<std::string, Bytes> expected = {
      {"X.DBT", ToBytes("DATABASE\\X.DBT")},   {"X.DBT.NEW", ToBytes("DATABASE\\X.DBT.NEW")},
      {"X.DBT.1.NEW", ToBytes("X.DBT.1.NEW")}, {"Y.DBI", ToBytes("Y.DBI")},
      {"Y.DBI.NEW", ToBytes("the user's")},    {"Y.DBI.1.NEW", ToBytes("taken")}};
  // The links themselves were replaced.
  EXPECT_FALSE(fs::is_symlink(out / "X.DBT"));
  EXPECT_FALSE(fs::is_symlink(out / "X.DBT.1.NEW"));
  // The two files that stood there before are expected too, so losing or changing them fails, and
  // so does a temporary left behind.
  EXPECT_EQ(FilesUnder(out), expected);
  EXPECT_EQ(ReadFileText(victim), "not the tool's");
  // No temporary may appear beside the link's target either.
  EXPECT_EQ(EntriesOf(outside.Path()), std::vector<std::string>{"VICTIM"});
}

TEST(ListExtractTest, RefusesTwoEntriesThatWouldLandOnOneFile) {
  const SampleSimulator sim;
  // X.DBD and x.dbd count as one file even where the file system tells case apart.
  const std::string path = sim.Box().Write("odd.pod", Pod2Archive({"A\\X.DBD", "Z.DBI", "B/x.dbd"}));
  const fs::path out = sim.Box().Path() / "out";
  // Three ways to pick both entries: naming none takes the whole archive, naming each by its
  // stored path in any case, and the base name x.dbd, which matches the two at once.
  for (const std::vector<std::string>& chosen :
       {std::vector<std::string>{}, {"A\\X.DBD", "b/X.DBD"}, {"x.dbd"}}) {
    SCOPED_TRACE(testing::PrintToString(chosen));
    std::vector<std::string> arguments = {"extract", path, "--to", out.string()};
    // The names go after the command and the archive, ahead of --to.
    arguments.insert(arguments.begin() + 2, chosen.begin(), chosen.end());
    const ToolResult result = sim.RunDbTool(arguments);
    EXPECT_EQ(result.exitStatus, ErrorExitStatus(errors::kSharedBaseName));
    // The message gives archive order and stored spelling however the entries were chosen, so
    // b/X.DBD on the command line is still reported as B/x.dbd.
    EXPECT_NE(result.standardOutput.find("Entries A\\X.DBD and B/x.dbd of " + path +
                                         " share the base name x.dbd\n"),
              std::string::npos)
        << result.standardOutput;
    EXPECT_NE(result.standardOutput.find("Error code 0x40003"), std::string::npos) << result.standardOutput;
    EXPECT_FALSE(fs::exists(out));
  }
  // One of them with another entry: the line counts the files written.
  const ToolResult one = sim.RunDbTool({"extract", path, "B/x.dbd", "z.dbi", "--to", out.string()});
  ASSERT_EQ(one.exitStatus, 0) << one.standardOutput;
  EXPECT_EQ(one.standardOutput, "Extracted 2 files into " + out.string() + "\n");
  EXPECT_EQ(FilesUnder(out),
            (std::map<std::string, Bytes>{{"x.dbd", ToBytes("B/x.dbd")}, {"Z.DBI", ToBytes("Z.DBI")}}));
}

TEST(ListExtractTest, AnEmptyDirectoryIsAWrongCommandLine) {
  const SampleSimulator sim;
  // The empty value comes once as an argument of its own and once after the equals sign; both must
  // be refused alike.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"extract", "airport", "--to", ""}, {"extract", "airport", "--to="}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const ToolResult result = sim.RunDbTool(arguments);
    EXPECT_EQ(result.exitStatus, 64);
    // The errors in the tests above are reported on standard output; a wrong command line leaves
    // that empty and puts its message and the usage on standard error.
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_TRUE(result.standardError.starts_with("kalvoreth-db extract: --to needs a value\nusage: "))
        << result.standardError;
    // An empty value must not count as a missing --to, which would extract into the current
    // directory, here the box.
    EXPECT_EQ(EntriesOf(sim.Box().Path()), (std::vector<std::string>{"sim"}));
  }
}

}  // namespace
