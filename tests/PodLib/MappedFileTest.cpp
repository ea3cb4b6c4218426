/*
 * Checks the read-only view of a whole file: its contents, upper-case name and time stamp, the
 * errors when it cannot be opened, and the sharing of one view between copies. Opening a second
 * file first lets go of the one held, so a failed Open leaves the object closed rather than on its
 * old file. FaultyPlatform supplies the failures and counts the unmappings, which is how the tests
 * tell a shared view from a released one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PodLib/MappedFile.h"
#include "platform/Platform.h"
#include "tests/support/FaultyPlatform.h"
#include "tests/support/Raised.h"
#include "tests/support/TempDir.h"

namespace {

std::string Text(const MappedFile& file) {
  // A closed file has no data pointer to build a string from. The size is passed because mapped
  // bytes need not end in a zero.
  return file.GetData() == nullptr
             ? std::string()
             : std::string(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
}

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

void ExpectClosed(const MappedFile& file) {
  EXPECT_EQ(file.GetData(), nullptr);
  EXPECT_EQ(file.GetSize(), 0u);
  // The name is cleared as well, whereas a FileImage keeps its name after Close.
  EXPECT_EQ(file.GetName(), "");
}

TEST(MappedFileTest, MapsTheWholeFileUnderItsUpperCaseName) {
  const TempDir dir;
  const std::string path = dir.Write("Database/Airport.dbd", "record bytes");
  MappedFile file;
  EXPECT_EQ(file.Open(path), 0);
  EXPECT_EQ(Text(file), "record bytes");
  EXPECT_EQ(file.GetName(), UpperAscii(path));
  file.Close();
  ExpectClosed(file);
  file.Close();  // harmless twice
  ExpectClosed(file);
}

TEST(MappedFileTest, FailuresNameThePathAndLeaveTheFileClosed) {
  const TempDir dir;
  const std::string previous = dir.Write("previous.txt", "held before");
  // An empty file is found but has no bytes to map, so it gets its own code and the wording "map
  // file" instead of "open".
  const struct {
    const char* what;
    std::string path;
    std::uint32_t code;
    std::string message;
  } kCases[] = {
      {"missing file", dir / "missing.dbd", platform::kErrorFileNotFound,
       "Unable to open " + (dir / "missing.dbd")},
      {"empty file", dir.Write("empty.dbd", ""), platform::kErrorFileInvalid,
       "Unable to map file " + (dir / "empty.dbd")},
  };
  for (const auto& failure : kCases) {
    SCOPED_TRACE(failure.what);
    // A new platform for each case starts the unmap count at zero.
    FaultyPlatform os;
    MappedFile file(os);
    file.Open(previous);
    EXPECT_EQ(RaisedCode([&] { file.Open(failure.path); }), failure.code);
    EXPECT_EQ(os.Unmaps(), 1);  // what was held went first
    ExpectClosed(file);
    // This second attempt starts from a closed file, so the same failure must not depend on
    // something having been held.
    EXPECT_EQ(RaisedMessage([&] { file.Open(failure.path); }), failure.message);
  }
}

TEST(MappedFileTest, ReportsEveryOtherPlatformFailureAsUnableToOpen) {
  const TempDir dir;
  const std::string path = dir.Write("file.dbd", "bytes");
  FaultyPlatform os;
  os.FailAt(1, platform::kErrorSharingViolation, false, FaultyPlatform::kMap);
  MappedFile file(os);
  EXPECT_EQ(RaisedCode([&] { file.Open(path); }), platform::kErrorSharingViolation);
  // Set again with another code for the next Open. The wording stays "Unable to open", so it is
  // not tied to the sharing violation above.
  os.FailAt(1, platform::kErrorNotEnoughMemory, false, FaultyPlatform::kMap);
  EXPECT_EQ(RaisedMessage([&] { file.Open(path); }), "Unable to open " + path);
  ExpectClosed(file);
}

TEST(MappedFileTest, CopiesShareOneViewUntilTheLastLetsGo) {
  const TempDir dir;
  const std::string path = dir.Write("shared.dbd", "shared bytes");
  const std::string other = dir.Write("other.dbd", "other bytes");
  FaultyPlatform os;
  {
    MappedFile first(os);
    first.Open(path);
    MappedFile second(first);
    MappedFile third(os);
    third.Open(other);
    // The one unmapping counted next is that of other.dbd. From here on, three objects share the
    // view of shared.dbd.
    third = second;  // lets go of its own view, which no one else holds
    EXPECT_EQ(os.Unmaps(), 1);
    EXPECT_EQ(third.GetData(), first.GetData());
    EXPECT_EQ(third.GetName(), UpperAscii(path));

    first.Close();
    second.Close();
    EXPECT_EQ(os.Unmaps(), 1);
    EXPECT_EQ(Text(third), "shared bytes");
    MappedFile& alias = third;
    // Self-assignment while `third` is the last owner. Letting go of the old view before taking
    // the new one would unmap the very bytes being kept.
    third = alias;
    EXPECT_EQ(Text(third), "shared bytes");
  }
  // Two views in all: other.dbd's, dropped by the assignment, and shared.dbd's, dropped when its
  // last owner left the block.
  EXPECT_EQ(os.Unmaps(), 2);
}

TEST(MappedFileTest, TimeStampIsTheLocalLastWriteTimeInSeconds) {
  const TempDir dir;
  const std::string early = dir.Write("early.dbd", "a");
  const std::string late = dir.Write("late.dbd", "b");
  // 2001-01-10 12:00:00 UTC and an hour later: no daylight-saving change lies between them.
  constexpr std::int64_t kEarlyUtc = 979128000;
  const auto toFileTime = [](std::int64_t seconds) {
    // last_write_time takes times of the file clock, whose epoch need not be that of Unix time, so
    // the seconds are converted.
    return std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds)));
  };
  std::filesystem::last_write_time(early, toFileTime(kEarlyUtc));
  std::filesystem::last_write_time(late, toFileTime(kEarlyUtc + 3600));

  MappedFile earlyFile;
  MappedFile lateFile;
  earlyFile.Open(early);
  lateFile.Open(late);
  // Both stamps carry the same offset from universal time, so it cancels out and the test passes
  // in any time zone.
  EXPECT_EQ(lateFile.GetTimeStamp() - earlyFile.GetTimeStamp(), 3600);
  // Local time lies at most 14 hours from universal time.
  EXPECT_LE(std::llabs(earlyFile.GetTimeStamp() - kEarlyUtc), 14 * 3600);
}

}  // namespace
