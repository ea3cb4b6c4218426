/*
 * Checks the list of open archives together with the simulator directory: how names are
 * normalised, where FindFile looks, and how ExtractFile writes an archived file to disk. The list
 * and the directory are state shared by the whole process, so the fixture empties the list, sets
 * the directory and opens two archives before each test, and closes them after it. Names are given
 * on purpose in other letter cases than on disk, with backslashes, and both relative and with the
 * full directory. Injected platforms count calls or make them fail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "PodLib/FileImage.h"
#include "PodLib/OutputFile.h"
#include "PodLib/PodList.h"
#include "PodLib/SimulatorDirectory.h"
#include "common/ErrorCodes.h"
#include "platform/Platform.h"
#include "tests/PodLib/PodFixtures.h"
#include "tests/support/FaultyPlatform.h"
#include "tests/support/Raised.h"
#include "tests/support/TempDir.h"

namespace {

// Changes only A to Z, to spell a directory in another case while leaving its other bytes alone.
std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A simulator installation whose names on disk are in mixed case: System/First.pod and
// system/SECOND.POD in the search list, in that order, and the loose file Database/airport.DBD.
class PodListTest : public testing::Test {
 protected:
  // The directory has to be set before the archives are opened, since their names are relative to
  // it. The contents overlap by design: AIRPORT.DBD is both loose and in the first archive,
  // SHARED.DBT is in both archives, and ONLY2.DBI is in the second alone, so the text found tells
  // which source answered.
  void SetUp() override {
    // Drops archives that an earlier test in the same process may have left open.
    CloseAllPods();
    FindSimulatorDirectory(simulator_.Path().string().c_str());
    simulator_.Write("System/First.pod", Pod3Archive({{"DATABASE\\AIRPORT.DBD", "first airport", 11},
                                                      {"DATABASE\\SHARED.DBT", "first shared", 12},
                                                      {"NODIR\\FILE.DAT", "no directory", 13}}));
    simulator_.Write("System/SECOND.POD", Pod2Archive({{"database\\shared.dbt", "second shared", 21},
                                                       {"DATABASE\\ONLY2.DBI", "second only", -22}}));
    simulator_.Write("Database/airport.DBD", "loose airport");
    OpenPod("SYSTEM\\FIRST.POD");
    OpenPod("SYSTEM\\SECOND.POD");
  }
  // Runs before simulator_ is destroyed, so the archives are closed by the time their directory is
  // removed.
  void TearDown() override { CloseAllPods(); }

  std::string Directory() const { return GetSimulatorDirectory(); }
  std::vector<std::string> DatabaseFiles() const { return EntriesOf(simulator_.Path() / "Database"); }

  TempDir simulator_;
};

// The directory ends with a separator, of either kind, which is why the tests can append a
// relative name to it directly.
TEST_F(PodListTest, SimulatorDirectoryIsTheCanonicalFormOfTheGivenOne) {
  EXPECT_EQ(Directory(), platform::Default().CanonicalSimulatorDirectory(simulator_.Path().string()));
  EXPECT_FALSE(Directory().empty());
  const char last = Directory().back();
  EXPECT_TRUE(last == '/' || last == '\\');
}

// RelativeName strips the simulator directory, compared without regard to case, and turns the rest
// into upper case. A path outside the directory keeps all its parts, and FullPath still puts the
// directory in front of it.
TEST_F(PodListTest, RelativeNameAndFullPath) {
  const std::string directory = Directory();
  const struct {
    std::string name;
    std::string relative;
  } kCases[] = {
      {"database\\airport.dbd", "DATABASE\\AIRPORT.DBD"},
      {directory + "Database\\Airport.dbd", "DATABASE\\AIRPORT.DBD"},
      {LowerAscii(directory) + "system\\x.pod", "SYSTEM\\X.POD"},  // the directory in another case
      {"/elsewhere/update.dex", "/ELSEWHERE/UPDATE.DEX"},
  };
  for (const auto& name : kCases) {
    SCOPED_TRACE(name.name);
    EXPECT_EQ(RelativeName(name.name), name.relative);
    EXPECT_EQ(FullPath(name.name), directory + name.relative);
  }
}

// With kLooseOrArchive the loose AIRPORT.DBD hides the archived one, while kArchivesOnly passes it
// over and finds "first airport". SHARED.DBT comes from the archive opened first. Whatever
// spelling is asked for, the image bears the relative name in upper case.
TEST_F(PodListTest, FindFilePrefersTheLooseFileThenArchivesInOpeningOrder) {
  const std::string directory = Directory();
  const struct {
    std::string name;
    FileSource source;
    const char* content;
    const char* imageName;
    std::optional<std::int32_t> timeStamp;  // from the archive's entry
  } kLookups[] = {
      {"DATABASE\\AIRPORT.DBD", FileSource::kLooseOrArchive, "loose airport", "DATABASE\\AIRPORT.DBD", {}},
      {"database\\Airport.dbd", FileSource::kLooseOrArchive, "loose airport", "DATABASE\\AIRPORT.DBD", {}},
      {LowerAscii(directory) + "database\\airport.dbd",
       FileSource::kLooseOrArchive,
       "loose airport",
       "DATABASE\\AIRPORT.DBD",
       {}},
      {"DATABASE\\AIRPORT.DBD", FileSource::kArchivesOnly, "first airport", "DATABASE\\AIRPORT.DBD", 11},
      {"Database\\Shared.dbt", FileSource::kLooseOrArchive, "first shared", "DATABASE\\SHARED.DBT", 12},
      {"database\\only2.dbi", FileSource::kLooseOrArchive, "second only", "DATABASE\\ONLY2.DBI", -22},
      {directory + "database\\only2.dbi", FileSource::kArchivesOnly, "second only", "DATABASE\\ONLY2.DBI",
       -22},
  };
  for (const auto& lookup : kLookups) {
    SCOPED_TRACE(lookup.name);
    FileImage image;
    EXPECT_EQ(FindFile(lookup.name, image, lookup.source), 0);
    EXPECT_EQ(ImageText(image), lookup.content);
    EXPECT_EQ(image.GetName(), lookup.imageName);
    // Skipped for loose files, for which the fixture sets no stamp.
    if (lookup.timeStamp) {
      EXPECT_EQ(image.TimeStamp(), *lookup.timeStamp);
    }
  }
}

TEST_F(PodListTest, FindFileRaisesFileNotFoundWithTheNameAsGiven) {
  FileImage image;
  // Fills the image first, so that the null data checked below shows that a failed search empties
  // it instead of leaving the previous file there.
  FindFile("DATABASE\\ONLY2.DBI", image, FileSource::kLooseOrArchive);
  EXPECT_EQ(RaisedCode([&] { FindFile("database\\nothing.dbd", image, FileSource::kLooseOrArchive); }),
            platform::kErrorFileNotFound);
  EXPECT_EQ(image.Data(), nullptr);
  EXPECT_EQ(RaisedMessage([&] { FindFile("database\\nothing.dbd", image, FileSource::kLooseOrArchive); }),
            "Unable to open database\\nothing.dbd");

  // ONLY2.DBI was found a moment ago; with the list empty it no longer is.
  CloseAllPods();
  EXPECT_EQ(RaisedCode([&] { FindFile("DATABASE\\ONLY2.DBI", image, FileSource::kLooseOrArchive); }),
            platform::kErrorFileNotFound);
  FindFile("DATABASE\\AIRPORT.DBD", image, FileSource::kLooseOrArchive);  // loose files are still found
  EXPECT_EQ(ImageText(image), "loose airport");
}

// SetUp has already opened both archives, so naming them in another case, or by full path, must
// map nothing through the new platform.
TEST_F(PodListTest, OpenPodOpensAnArchiveOnceWhateverTheCase) {
  FaultyPlatform os;
  OpenPod("system\\first.pod", os);
  OpenPod(Directory() + "System\\Second.Pod", os);
  EXPECT_EQ(os.Calls(FaultyPlatform::kMap), 0);

  // Reopened after CloseAllPods in the other order, the search order follows.
  CloseAllPods();
  OpenPod("SYSTEM\\SECOND.POD", os);
  OpenPod("SYSTEM\\FIRST.POD", os);
  OpenPod("system\\second.pod", os);
  // Three calls but two mappings: the third names the first archive again in lower case.
  EXPECT_EQ(os.Calls(FaultyPlatform::kMap), 2);
  FileImage image;
  FindFile("DATABASE\\SHARED.DBT", image, FileSource::kLooseOrArchive);
  // SECOND.POD was opened first this time, so its copy of the shared file wins.
  EXPECT_EQ(ImageText(image), "second shared");
  CloseAllPods();  // the archives unmap through `os`, which goes first
}

TEST_F(PodListTest, OpenPodPassesErrorsThroughAndAddsNothing) {
  // The signature is right but the file has 22 bytes, fewer than the 96 of a POD2 header, so this
  // is damage; "ZIP!" below fails on the signature itself.
  simulator_.Write("System/Damaged.pod", ToBytes("POD2 and far too short"));
  simulator_.Write("System/Other.pod", ToBytes("ZIP!"));
  const std::string missing = Directory() + "SYSTEM\\MISSING.POD";
  EXPECT_EQ(RaisedCode([] { OpenPod("SYSTEM\\MISSING.POD"); }), platform::kErrorFileNotFound);
  EXPECT_EQ(RaisedMessage([] { OpenPod("SYSTEM\\MISSING.POD"); }), "Unable to open " + missing);
  EXPECT_EQ(RaisedCode([] { OpenPod("SYSTEM\\DAMAGED.POD"); }), errors::kDamagedArchive);
  EXPECT_EQ(RaisedCode([] { OpenPod("SYSTEM\\OTHER.POD"); }), errors::kInvalidSignature);
  FileImage image;
  // After four failed calls the list must still work, with the first archive still searched first.
  FindFile("DATABASE\\SHARED.DBT", image, FileSource::kArchivesOnly);
  EXPECT_EQ(ImageText(image), "first shared");
}

// Covers the three outcomes: a new file is written, an existing one is kept with Replace::kNo, and
// it is overwritten with Replace::kYes. The new file gets its name in upper case, whereas a
// replaced one keeps the spelling it had on disk.
TEST_F(PodListTest, ExtractFileWritesTheArchivedBytesBesideNothingElse) {
  EXPECT_TRUE(ExtractFile("database\\shared.dbt", Replace::kNo));
  EXPECT_EQ(ReadFileBytes(simulator_.Path() / "Database" / "SHARED.DBT"), ToBytes("first shared"));
  EXPECT_EQ(DatabaseFiles(), (std::vector<std::string>{"SHARED.DBT", "airport.DBD"}));

  FaultyPlatform os;
  EXPECT_FALSE(ExtractFile("DATABASE\\AIRPORT.DBD", Replace::kNo, os));
  // A result of false means nothing was touched: not even a temporary was created.
  EXPECT_EQ(os.Calls(FaultyPlatform::kCreate), 0);
  EXPECT_EQ(ReadFileBytes(simulator_.Path() / "Database" / "airport.DBD"), ToBytes("loose airport"));

  // The bytes must come from the archive although a loose file of that name exists, or the
  // extraction would just copy the file onto itself.
  EXPECT_TRUE(ExtractFile(Directory() + "Database\\Airport.dbd", Replace::kYes));
  EXPECT_EQ(ReadFileBytes(simulator_.Path() / "Database" / "airport.DBD"), ToBytes("first airport"));
  EXPECT_EQ(DatabaseFiles(), (std::vector<std::string>{"SHARED.DBT", "airport.DBD"}));
}

TEST_F(PodListTest, ExtractFileErrors) {
  // Unlike FindFile, which reports the name as given, ExtractFile reports it in upper case.
  EXPECT_EQ(RaisedCode([] { ExtractFile("database\\nope.dbd", Replace::kNo); }),
            platform::kErrorFileNotFound);
  EXPECT_EQ(RaisedMessage([] { ExtractFile("database\\nope.dbd", Replace::kNo); }),
            "Unable to open DATABASE\\NOPE.DBD");

  // The entry exists in the first archive, but its directory does not exist on disk. Extraction
  // does not create it and reports the full path.
  const std::string noDirectory = Directory() + "NODIR\\FILE.DAT";
  EXPECT_EQ(RaisedCode([] { ExtractFile("NODIR\\FILE.DAT", Replace::kNo); }), platform::kErrorPathNotFound);
  EXPECT_EQ(RaisedMessage([] { ExtractFile("NODIR\\FILE.DAT", Replace::kNo); }),
            "Unable to create " + noDirectory);

  // A failed write leaves the loose file it was to replace as it was, and no temporary.
  const std::string target = Directory() + "DATABASE\\AIRPORT.DBD";
  FaultyPlatform os;
  os.FailAt(1, platform::kErrorDiskFull, false, FaultyPlatform::kWrite);
  EXPECT_EQ(RaisedCode([&] { ExtractFile("DATABASE\\AIRPORT.DBD", Replace::kYes, os); }),
            platform::kErrorDiskFull);
  // The fault fires once, so it has to be set again for the second run, which checks the message.
  os.FailAt(1, platform::kErrorDiskFull, false, FaultyPlatform::kWrite);
  EXPECT_EQ(RaisedMessage([&] { ExtractFile("DATABASE\\AIRPORT.DBD", Replace::kYes, os); }),
            "Unable to write to " + target);
  EXPECT_EQ(ReadFileBytes(simulator_.Path() / "Database" / "airport.DBD"), ToBytes("loose airport"));
  EXPECT_EQ(DatabaseFiles(), std::vector<std::string>{"airport.DBD"});
}

}  // namespace
