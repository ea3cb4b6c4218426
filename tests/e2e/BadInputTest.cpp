// Runs the built tool on damaged files: DEX files, loose databases and templates in DATABASE,
// and archives in SYSTEM, each cut short, grown, filled with random bytes or given a
// header that names no plain file. Every run must end with the report and code that the error
// table gives, never with a crash or a hang, and must leave every file as it was: each of these
// errors comes before the merge writes anything.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/ErrorCodes.h"
#include "common/FormatText.h"
#include "platform/ExitStatus.h"
#include "platform/Platform.h"
#include "tests/support/ArchiveFiles.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"
#include "tools/SampleInstallation.h"

namespace {

namespace fs = std::filesystem;

// Ends a run that takes longer, so that a hang fails the test instead of stalling it.
constexpr const char* kTimeout = "/usr/bin/timeout";
constexpr const char* kTimeLimitSeconds = "60";

constexpr std::size_t kDexHeaderSize = 40;  // name (32), record size, record count
// The name fills bytes 0 to 31, so the two 32-bit numbers stand at 32 and 36 and end at 40, the
// header's size.
constexpr std::size_t kDexRecordSizeOffset = 32;
constexpr std::size_t kDexRecordCountOffset = 36;
constexpr std::size_t kDbdHeaderSize = 56;
constexpr std::size_t kDbdRecordCountOffset = 16;
// An archive cut to 287 bytes keeps its signature, so the expected error is the damaged archive
// and not the invalid signature that a file of 3 bytes gives.
constexpr std::size_t kPod3HeaderSize = 288;
constexpr std::size_t kPodEntryCountOffset = 88;

// Which file of a fresh sample installation a case damages, for a merge of AIRPORT.DEX.
enum class Target {
  kDex,            // DEX\AIRPORT.DEX, the file given on the command line
  kLooseDatabase,  // DATABASE\AIRPORT.DBD, the archive's copy put loose first
  kLooseTemplate,  // DATABASE\AIRPORT.DBT, likewise
  kArchive,        // SYSTEM\AIRPORT.POD
  kOtherArchive,   // SYSTEM\WAYPOINT.POD, which the merge only opens
};

using Damage = void (*)(Bytes& bytes);

// One damage and the outcome it must have. The code decides both the exit status and the
// hexadecimal number in the report. An empty message leaves only the report's heading and the code
// to be checked, and the switches go before the DEX file on the command line.
struct BadInput {
  std::string what;
  Target target;
  Damage damage;
  std::uint32_t code;
  std::string message;  // "{sim}" stands for the simulator directory as the tool prints it
  std::vector<std::string> switches = {};
};

// The fixed seed gives the same bytes on every run and platform, since the standard defines the
// sequence of mt19937. The expected errors depend on that: with another seed the bytes could fail
// at a different check. The cast keeps the low eight bits of each number.
Bytes RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  for (std::byte& b : bytes) b = static_cast<std::byte>(random());
  return bytes;
}

// Clears the whole field first, so that nothing of the old name is left behind a shorter one; an
// empty name thus leaves 32 zero bytes. The file must have at least 32 bytes, and the name must
// not be longer than the field.
void SetDexName(Bytes& dex, std::string_view name) {
  std::fill(dex.begin(), dex.begin() + 32, std::byte{0});
  std::copy(name.begin(), name.end(), reinterpret_cast<char*>(dex.data()));
}

// Replaces every occurrence and goes on searching behind the inserted value, so a value that
// itself contains the placeholder can't make the loop endless.
std::string Replace(std::string text, std::string_view placeholder, const std::string& value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
  return text;
}

// The cases, with the figures of the default sample installation `sample`.
std::vector<BadInput> Cases(const SampleInstallation& sample) {
  const SampleDex& dex = sample.Dex("AIRPORT.DEX");
  const SampleArchive& archive = sample.Archive("AIRPORT");
  // The records without the header, which is what the mismatch message counts: a file that lost
  // one byte reports dexBytes and dexBytes - 1. Only a file shorter than its header reports the
  // header's size and the file's whole length, such as 40 and 39. The product is widened before
  // the multiplication and fits the %lld of the message.
  const long long dexBytes = static_cast<long long>(dex.recordCount) * dex.recordSize;
  const long long dbdBytes = static_cast<long long>(archive.recordCount) * archive.recordSize;
  const std::string dexName = "DEX/AIRPORT.DEX";  // as the tool names it: relative, upper case
  const std::string mismatch = "File size mismatch, computed = %lld, actual = %lld";
  // The %s stays for FormatText to fill in with each case's name; dexName is joined on beforehand
  // and must therefore hold no percent sign.
  const std::string invalidName = "Invalid database name %s in " + dexName;

  // Each case must fail at the check it is meant for, so its damage leaves intact whatever is
  // checked earlier. The changed counts and sizes probe the limits of 32-bit numbers: 0xFFFFFFF0
  // is -16 when read as signed, and 0xFFFFFFFF is -1 in the database header. The DEX files of
  // random bytes have no expected message, because the name it would quote is itself random.
  std::vector<BadInput> cases = {
      // DEX files.
      {"empty DEX", Target::kDex, [](Bytes& b) { b.clear(); }, platform::kErrorFileInvalid,
       "Unable to map file {sim}DEX/AIRPORT.DEX"},
      {"DEX shorter than its header", Target::kDex, [](Bytes& b) { b.resize(kDexHeaderSize - 1); },
       errors::kFileSizeMismatch, FormatText("File size mismatch, computed = 40, actual = 39")},
      {"DEX cut inside its last record", Target::kDex, [](Bytes& b) { b.pop_back(); },
       errors::kFileSizeMismatch, FormatText(mismatch.c_str(), dexBytes, dexBytes - 1)},
      {"DEX one byte longer", Target::kDex, [](Bytes& b) { b.push_back(std::byte{0}); },
       errors::kFileSizeMismatch, FormatText(mismatch.c_str(), dexBytes, dexBytes + 1)},
      {"DEX header counting 2^31 - 1 records", Target::kDex,
       [](Bytes& b) { StoreLe32(&b[kDexRecordCountOffset], 0x7FFF'FFFF); }, errors::kInvalidHeader,
       "Invalid header in " + dexName},
      {"DEX header with a negative record size", Target::kDex,
       [](Bytes& b) { StoreLe32(&b[kDexRecordSizeOffset], 0xFFFF'FFF0); }, errors::kInvalidHeader,
       "Invalid header in " + dexName},
      {"DEX of random bytes", Target::kDex, [](Bytes& b) { b = RandomBytes(4096, 1); },
       errors::kInvalidDatabaseName, ""},
      {"DEX naming ..\\X.DBD", Target::kDex, [](Bytes& b) { SetDexName(b, "..\\X.DBD"); },
       errors::kInvalidDatabaseName, FormatText(invalidName.c_str(), "..\\X.DBD")},
      {"DEX naming A/B.DBD", Target::kDex, [](Bytes& b) { SetDexName(b, "A/B.DBD"); },
       errors::kInvalidDatabaseName, FormatText(invalidName.c_str(), "A/B.DBD")},
      {"DEX naming C:X", Target::kDex, [](Bytes& b) { SetDexName(b, "C:X"); }, errors::kInvalidDatabaseName,
       FormatText(invalidName.c_str(), "C:X")},
      {"DEX naming .", Target::kDex, [](Bytes& b) { SetDexName(b, "."); }, errors::kInvalidDatabaseName,
       FormatText(invalidName.c_str(), ".")},
      {"DEX naming ..", Target::kDex, [](Bytes& b) { SetDexName(b, ".."); }, errors::kInvalidDatabaseName,
       FormatText(invalidName.c_str(), "..")},
      {"DEX naming nothing", Target::kDex, [](Bytes& b) { SetDexName(b, ""); }, errors::kInvalidDatabaseName,
       FormatText(invalidName.c_str(), "")},
      {"DEX naming a database that has no template", Target::kDex,
       [](Bytes& b) { SetDexName(b, "NOSUCH.DBD"); }, platform::kErrorFileNotFound,
       "Unable to open DATABASE\\NOSUCH.DBT"},
      {"DEX records larger than the template's", Target::kDex,
       [](Bytes& b) {
         // Twice the records' size at half their count: the file's length still agrees.
         const std::uint32_t size = LoadLe32(&b[kDexRecordSizeOffset]);
         // Both numbers are read before either is overwritten. The halving rounds down, so the
         // file has to be cut to match: 7 records of 100 bytes become 3 of 200, and of 740 bytes
         // 640 remain.
         const std::uint32_t count = LoadLe32(&b[kDexRecordCountOffset]);
         StoreLe32(&b[kDexRecordSizeOffset], size * 2);
         StoreLe32(&b[kDexRecordCountOffset], count / 2);
         b.resize(kDexHeaderSize + count / 2 * size * 2);
       },
       errors::kRecordSizeMismatch,
       FormatText("%s specifies %i bytes, DATABASE\\AIRPORT.DBT specifies %i bytes", dexName.c_str(),
                  dex.recordSize * 2, dex.recordSize)},
      // The corrections of -1 load the DEX file before anything else and must refuse it the same
      // way, before they rewrite it.
      {"DEX cut inside its last record, with -1",
       Target::kDex,
       [](Bytes& b) { b.pop_back(); },
       errors::kFileSizeMismatch,
       FormatText(mismatch.c_str(), dexBytes, dexBytes - 1),
       {"-1"}},
      {"DEX naming A/B.DBD, with -1",
       Target::kDex,
       [](Bytes& b) { SetDexName(b, "A/B.DBD"); },
       errors::kInvalidDatabaseName,
       FormatText(invalidName.c_str(), "A/B.DBD"),
       {"-1"}},
      {"DEX of random bytes, with -1",
       Target::kDex,
       [](Bytes& b) { b = RandomBytes(4096, 1); },
       errors::kInvalidDatabaseName,
       "",
       {"-1"}},

      // A loose database in DATABASE, which the merge takes instead of the archive's.
      {"empty database", Target::kLooseDatabase, [](Bytes& b) { b.clear(); }, platform::kErrorFileInvalid,
       "Unable to map file {sim}DATABASE\\AIRPORT.DBD"},
      {"database shorter than its header", Target::kLooseDatabase,
       [](Bytes& b) { b.resize(kDbdHeaderSize - 1); }, errors::kFileSizeMismatch,
       "File size mismatch, computed = 56, actual = 55"},
      {"database cut inside its last record", Target::kLooseDatabase, [](Bytes& b) { b.pop_back(); },
       errors::kFileSizeMismatch, FormatText(mismatch.c_str(), dbdBytes, dbdBytes - 1)},
      {"database one byte longer", Target::kLooseDatabase, [](Bytes& b) { b.push_back(std::byte{0}); },
       errors::kFileSizeMismatch, FormatText(mismatch.c_str(), dbdBytes, dbdBytes + 1)},
      {"database header counting -1 records", Target::kLooseDatabase,
       [](Bytes& b) { StoreLe32(&b[kDbdRecordCountOffset], 0xFFFF'FFFF); }, errors::kInvalidHeader,
       "Invalid header in DATABASE\\AIRPORT.DBD"},
      {"database of random bytes", Target::kLooseDatabase, [](Bytes& b) { b = RandomBytes(4096, 2); },
       errors::kInvalidHeader, "Invalid header in DATABASE\\AIRPORT.DBD"},

      // A loose template in DATABASE.
      {"empty template", Target::kLooseTemplate, [](Bytes& b) { b.clear(); }, platform::kErrorFileInvalid,
       "Unable to map file {sim}DATABASE\\AIRPORT.DBT"},
      {"template cut after its first definition", Target::kLooseTemplate,
       [](Bytes& b) {
         // The inner search finds the end of the first line and the outer one the end of the
         // second, whose line feed is kept. The first line still announces the original number of
         // definitions, so reading runs out of text.
         const std::string text(reinterpret_cast<const char*>(b.data()), b.size());
         b.resize(text.find('\n', text.find('\n') + 1) + 1);
       },
       0, "ReadString fails"},
      {"template announcing no definitions", Target::kLooseTemplate, [](Bytes& b) { b = ToBytes("0\n"); },
       errors::kInvalidFile, "Invalid file"},
      {"template with a field past the record's end", Target::kLooseTemplate,
       [](Bytes& b) { b = ToBytes("2\nakey,4,200,C\naend,8,4,C\n"); }, errors::kInvalidFile, "Invalid file"},
      {"template of random bytes", Target::kLooseTemplate, [](Bytes& b) { b = RandomBytes(4096, 3); },
       errors::kInvalidFile, "Invalid file"},

      // Archives in SYSTEM, opened before anything is merged.
      {"empty archive", Target::kArchive, [](Bytes& b) { b.clear(); }, platform::kErrorFileInvalid,
       "Unable to map file {sim}SYSTEM\\AIRPORT.POD"},
      {"archive shorter than a signature", Target::kArchive, [](Bytes& b) { b.resize(3); },
       errors::kInvalidSignature, "Invalid signature (not a POD?)\n"},
      {"archive shorter than its header", Target::kArchive, [](Bytes& b) { b.resize(kPod3HeaderSize - 1); },
       errors::kDamagedArchive, "Damaged archive {sim}SYSTEM\\AIRPORT.POD"},
      {"archive cut inside its name table", Target::kOtherArchive, [](Bytes& b) { b.pop_back(); },
       errors::kDamagedArchive, "Damaged archive {sim}SYSTEM\\WAYPOINT.POD"},
      {"archive cut in half", Target::kArchive, [](Bytes& b) { b.resize(b.size() / 2); },
       errors::kDamagedArchive, "Damaged archive {sim}SYSTEM\\AIRPORT.POD"},
      {"archive counting 2^32 - 1 entries", Target::kOtherArchive,
       [](Bytes& b) { StoreLe32(&b[kPodEntryCountOffset], 0xFFFF'FFFF); }, errors::kDamagedArchive,
       "Damaged archive {sim}SYSTEM\\WAYPOINT.POD"},
      {"archive of random bytes", Target::kArchive, [](Bytes& b) { b = RandomBytes(4096, 4); },
       errors::kInvalidSignature, "Invalid signature (not a POD?)\n"},
  };
  return cases;
}

// Every case runs the tool on an installation of its own. The order matters: the intact files are
// read, one is damaged and written, the state is recorded, and only then does the tool run, so the
// final comparison shows the tool's changes and not the damage.
TEST(BadInputTest, EveryDamagedFileEndsWithItsReportAndChangesNothing) {
  // Without this program no run could start, and every case would fail with a misleading exit
  // status.
  ASSERT_TRUE(fs::exists(kTimeout));
  const TempDir sampleBox;
  // This installation only supplies the figures for the expected messages. It is a temporary that
  // ends with this statement, which is fine because the cases hold finished strings and no
  // references into it. The installations made in the loop must be built with the same defaults,
  // or the figures would not fit them.
  const std::vector<BadInput> cases = Cases(SampleInstallation::Make(sampleBox.Path() / "sim"));
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir box;
    const fs::path sim = box.Path() / "sim";
    const SampleInstallation sample = SampleInstallation::Make(sim);
    const fs::path dex = sample.Dex("AIRPORT.DEX").path;
    // Read before the damage, while the archive is still whole. The keys are the names inside the
    // archive, with backslashes.
    const auto archive = ArchiveFiles(sim / "SYSTEM" / "AIRPORT.POD");
    fs::path target;
    Bytes bytes;
    // The loose files take their content from the archive and are written where the tool looks for
    // loose ones; the other targets are damaged in place. A new target needs both its path and its
    // bytes set here.
    switch (c.target) {
      case Target::kDex:
        target = dex;
        bytes = ReadFileBytes(dex);
        break;
      case Target::kLooseDatabase:
        target = sim / "DATABASE" / "AIRPORT.DBD";
        // If the archive lacked this entry, at() would throw and fail the test, where operator[]
        // on a map would quietly supply empty bytes.
        bytes = archive.at("DATABASE\\AIRPORT.DBD");
        break;
      case Target::kLooseTemplate:
        target = sim / "DATABASE" / "AIRPORT.DBT";
        bytes = archive.at("DATABASE\\AIRPORT.DBT");
        break;
      case Target::kArchive:
        target = sim / "SYSTEM" / "AIRPORT.POD";
        bytes = ReadFileBytes(target);
        break;
      case Target::kOtherArchive:
        target = sim / "SYSTEM" / "WAYPOINT.POD";
        bytes = ReadFileBytes(target);
        break;
    }
    c.damage(bytes);
    // Needed for the loose files, whose folder may not exist yet; for a folder that exists it does
    // nothing.
    fs::create_directories(target.parent_path());
    // The path is given relative to the box, such as sim/DATABASE/AIRPORT.DBD.
    box.Write(fs::relative(target, box.Path()).generic_string(), bytes);
    // Taken after the damaged file is written, so that the damage itself does not count as a
    // change.
    const auto before = SimulatorFiles(sim);

    ToolRun run;
    // KILL can't be caught or ignored, so even a tool that is stuck ends at the limit. The options
    // of `timeout` and the limit must come before the program, and the program's own switches and
    // the DEX file after it.
    run.arguments = {"-s", "KILL", kTimeLimitSeconds, KALVORETH_BINARY};
    run.arguments.insert(run.arguments.end(), c.switches.begin(), c.switches.end());
    run.arguments.push_back(dex.string());
    run.simulatorDirectory = sim.string();
    // Keeps the configuration of the user who runs the tests out of the result. The folder lies
    // beside `sim` and not in it, so nothing written there enters the comparison of files.
    run.environment["XDG_CONFIG_HOME"] = box / "config";
    const ToolResult result = RunTool(kTimeout, run);

    // Sanitizers write to standard error, while the tool's report is expected on standard output;
    // both are searched and shown on failure.
    const std::string output = result.standardOutput + result.standardError;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
    // The undefined behavior sanitizer by default reports an error with these words and lets the
    // program go on, so the exit status alone might not show it.
    EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
    // A crash ends `timeout` with 128 + the signal, a hang with 124.
    EXPECT_EQ(result.exitStatus, platform::ExitStatusForError(c.code)) << output;
    // The directory is put in as the tool prints it, which need not be how the test writes the
    // path. With an empty message only the heading line is left to find.
    const std::string report =
        "An error has occurred:\n" + Replace(c.message, "{sim}", PrintedSimulatorDirectory(sim.string()));
    EXPECT_NE(result.standardOutput.find(report), std::string::npos) << result.standardOutput;
    // Only the beginning of the line is compared, so what follows "in" may vary. The template that
    // is cut short has code 0 and must print 0x0.
    EXPECT_NE(result.standardOutput.find(FormatText("\nError code 0x%x in ", c.code)), std::string::npos)
        << result.standardOutput;
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print the contents of the files on a
    // failure.
    EXPECT_TRUE(SimulatorFiles(sim) == before) << "a file changed";
  }
}

}  // namespace
