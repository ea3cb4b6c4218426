#include "MergeLib/ArchiveSwap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/LocatedException.h"
#include "platform/Platform.h"
#include "tests/support/FaultyPlatform.h"
#include "tests/support/Raised.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A file system that keeps no second names, as FAT or many network shares.
class NoHardLinks final : public FaultyPlatform {
 public:
  platform::Status MakeHardLink(const std::string&, const std::string&) override {
    return platform::kErrorNotSupported;
  }
};

// Runs `test` once on a platform with hard links and once on one without.
template <class Test>
void WithAndWithoutHardLinks(Test test) {
  for (const bool links : {true, false}) {
    SCOPED_TRACE(links ? "with hard links" : "without hard links");
    FaultyPlatform withLinks;
    NoHardLinks withoutLinks;
    test(links ? withLinks : static_cast<FaultyPlatform&>(withoutLinks), links);
  }
}

TEST(ArchiveSwapTest, TheBackupKeepsTheOldArchiveAfterTheSwap) {
  WithAndWithoutHardLinks([](FaultyPlatform& os, bool links) {
    const TempDir dir;
    const std::string archive = dir.Write("AIRPORT.POD", "the old archive");
    const std::string backup = dir / "AIRPORT.ZEL";
    BackUpArchive(archive, backup, os);
    EXPECT_EQ(ReadFileText(backup), "the old archive");
    EXPECT_EQ(fs::equivalent(archive, backup), links);  // a second name, or else a copy
    EXPECT_EQ(EntriesOf(dir.Path()), (std::vector<std::string>{"AIRPORT.POD", "AIRPORT.ZEL"}));

    const std::string fresh = dir.Write("AIRPORT.TMP", "the new archive");
    SwapIntoPlace(fresh, archive, os);
    EXPECT_EQ(ReadFileText(archive), "the new archive");
    EXPECT_EQ(ReadFileText(backup), "the old archive");
    EXPECT_EQ(EntriesOf(dir.Path()), (std::vector<std::string>{"AIRPORT.POD", "AIRPORT.ZEL"}));
    // Each step ends with its directory on stable storage.
    EXPECT_EQ(os.Log().back(), FaultyPlatform::kFlushDirectory);
  });
}

// An undo that stopped after putting back an archive puts it back again: the name it moves is
// then a second name of the archive in place, which a POSIX rename would leave standing.
TEST(ArchiveSwapTest, SwappingInTheArchiveInPlaceLeavesNoSecondName) {
  FaultyPlatform os;
  const TempDir dir;
  const std::string archive = dir.Write("AIRPORT.POD", "the archive");
  const std::string scratch = dir / "AIRPORT.TMP";
  BackUpArchive(archive, scratch, os);
  SwapIntoPlace(scratch, archive, os);
  EXPECT_EQ(EntriesOf(dir.Path()), std::vector<std::string>{"AIRPORT.POD"});
  EXPECT_EQ(ReadFileText(archive), "the archive");
  EXPECT_EQ(os.Log().back(), FaultyPlatform::kFlushDirectory);
}

// Fails each call of the backup step in turn, once and from then on: the archive stays as it
// was, and a backup is left only whole.
TEST(ArchiveSwapTest, AFailedBackupLeavesTheArchiveAndNoPartialBackup) {
  WithAndWithoutHardLinks([](FaultyPlatform& os, bool) {
    for (const bool persistent : {false, true}) {
      for (int n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << "call " << n << (persistent ? " onwards" : " only"));
        const TempDir dir;
        const std::string archive = dir.Write("AIRPORT.POD", "the old archive");
        const std::string backup = dir / "AIRPORT.ZEL";
        os.FailAt(n, platform::kErrorDiskFull, persistent);
        const std::string message = RaisedMessage([&] { BackUpArchive(archive, backup, os); });
        if (!os.Fired()) {
          EXPECT_EQ(message, "");
          break;
        }
        EXPECT_EQ(message, "Error renaming " + archive + " to " + backup);
        os.FailAt(0, platform::kOk, false);
        EXPECT_EQ(ReadFileText(archive), "the old archive");
        if (fs::exists(backup)) {
          EXPECT_EQ(ReadFileText(backup), "the old archive");
          EXPECT_EQ(os.FirstFailed(), FaultyPlatform::kFlushDirectory);
        }
        // Only a fault that outlasts the cleanup leaves the copy's temporary.
        if (!persistent) {
          EXPECT_LE(EntriesOf(dir.Path()).size(), 2u);
        }
        ASSERT_LT(n, 20);
      }
    }
  });
}

TEST(ArchiveSwapTest, AFailedSwapNamesBothFilesAndLeavesAWholeArchive) {
  struct Case {
    const char* what;
    unsigned operation;
    const char* archiveAfter;
  };
  const Case cases[] = {
      {"move", FaultyPlatform::kMoveReplacing, "the old archive"},
      {"directory flush", FaultyPlatform::kFlushDirectory, "the new archive"},  // after the move
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    const std::string archive = dir.Write("AIRPORT.POD", "the old archive");
    const std::string fresh = dir.Write("AIRPORT.TMP", "the new archive");
    FaultyPlatform os;
    os.FailAt(1, platform::kErrorAccessDenied, false, c.operation);
    try {
      SwapIntoPlace(fresh, archive, os);
      ADD_FAILURE() << "nothing raised";
    } catch (const LocatedException& error) {
      EXPECT_EQ(error.Code(), platform::kErrorAccessDenied);
      EXPECT_EQ(error.Message(), "Error moving " + fresh + " to " + archive);
    }
    EXPECT_EQ(ReadFileText(archive), c.archiveAfter);
  }
}

}  // namespace
