// What the Windows backend adds to the platform contract: sharing modes, local time stamps,
// the canonical simulator directory, absolute paths, read-only files, the ANSI code page and
// exit codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/AbsolutePath.h"
#include "platform/ExitStatus.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/WindowsHeaders.h"
#include "tests/support/TempDir.h"

namespace {

// Opens `path` as another program would, with `access` and `sharing`.
HANDLE OpenAsAnotherProgram(const std::string& path, DWORD access, DWORD sharing) {
  return ::CreateFileA(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST(Win32PlatformTest, MappingSharesTheFileForReadingOnly) {
  platform::Win32Platform os;
  const TempDir dir;
  const std::string path = dir.Write("Data.bin", "data");

  // Another program that writes to the file keeps it from being mapped.
  const HANDLE writer = OpenAsAnotherProgram(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  platform::FileView view;
  EXPECT_EQ(os.MapReadOnly(path, view), platform::kErrorSharingViolation);
  EXPECT_EQ(view.bytes, nullptr);
  ::CloseHandle(writer);

  // A reader does not.
  const HANDLE reader = OpenAsAnotherProgram(path, GENERIC_READ, FILE_SHARE_READ);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  ASSERT_EQ(os.MapReadOnly(path, view), platform::kOk);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.bytes), view.size), "data");
  ::CloseHandle(reader);
  os.Unmap(view);
}

TEST(Win32PlatformTest, AFileBeingWrittenIsSharedWithNobody) {
  platform::Win32Platform os;
  const TempDir dir;
  const std::string path = dir / "Out.bin";
  platform::WriteHandle file = platform::kNoFile;
  ASSERT_EQ(os.CreateForWriting(path, file), platform::kOk);
  const HANDLE reader = OpenAsAnotherProgram(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  EXPECT_EQ(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(::GetLastError(), ERROR_SHARING_VIOLATION);
  if (reader != INVALID_HANDLE_VALUE) ::CloseHandle(reader);
  EXPECT_EQ(os.Close(file), platform::kOk);
}

// Sets `path`'s last-write time to the local wall-clock time given by its calendar fields.
void SetLocalLastWriteTime(const std::string& path, WORD year, WORD month, WORD day, WORD hour, WORD minute,
                           WORD second) {
  SYSTEMTIME calendar{};
  calendar.wYear = year;
  calendar.wMonth = month;
  calendar.wDay = day;
  calendar.wHour = hour;
  calendar.wMinute = minute;
  calendar.wSecond = second;
  FILETIME local{};
  FILETIME utc{};
  ASSERT_TRUE(::SystemTimeToFileTime(&calendar, &local));
  ASSERT_TRUE(::LocalFileTimeToFileTime(&local, &utc));
  const HANDLE file =
      ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &utc));
  ::CloseHandle(file);
}

TEST(Win32PlatformTest, TimeStampIsTheLocalLastWriteTimeInSecondsSince1970) {
  platform::Win32Platform os;
  const TempDir dir;
  const std::string path = dir.Write("Stamped.bin", "x");
  struct Case {
    WORD year, month, day, hour, minute, second;
    std::int32_t expected;
  };
  const Case cases[] = {
      {1970, 1, 2, 0, 0, 0, 86'400},
      {2001, 9, 9, 1, 46, 40, 1'000'000'000},
      {2024, 2, 29, 23, 59, 59, 1'709'251'199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    SetLocalLastWriteTime(path, c.year, c.month, c.day, c.hour, c.minute, c.second);
    platform::FileView view;
    ASSERT_EQ(os.MapReadOnly(path, view), platform::kOk);
    EXPECT_EQ(view.lastWriteTime, c.expected);
    os.Unmap(view);
  }
}

TEST(Win32PlatformTest, CanonicalSimulatorDirectoryIsUpperCaseEndingInABackslash) {
  platform::Win32Platform os;
  struct Case {
    const char* given;
    const char* canonical;
  };
  const Case cases[] = {
      {"c:\\Program Files\\Quorvane\\Vantra II", "C:\\PROGRAM FILES\\QUORVANE\\VANTRA II\\"},
      {"D:\\Sim\\", "D:\\SIM\\"},
      {"\\\\server\\games\\vantra2", "\\\\SERVER\\GAMES\\VANTRA2\\"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(os.CanonicalSimulatorDirectory(c.given), c.canonical);
  }
}

TEST(Win32PlatformTest, UpperCasesByTheAnsiCodePage) {
  if (::GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << ::GetACP() << ", not 1252";
  platform::Win32Platform os;
  // Western European letters beyond ASCII: e acute, a diaeresis, o slash, thorn, y diaeresis
  // (whose capital lies far from it, at 0x9F); the sharp s has no capital in this code page.
  EXPECT_EQ(os.ToUpper("caf\xE9 \xE4\xF8\xFE\xFF \xDF"), "CAF\xC9 \xC4\xD8\xDE\x9F \xDF");
  EXPECT_EQ(os.ToUpper(std::string("a\0b", 3)), std::string("A\0B", 3));
}

TEST(Win32PlatformTest, ExplicitSimulatorDirectoryIsNeverGiven) {
  // The environment variable that names it on POSIX means nothing here.
  ::SetEnvironmentVariableA("VANTRA2_DIR", "C:\\Elsewhere");
  EXPECT_EQ(platform::Win32Platform().ExplicitSimulatorDirectory().directory, "");
  ::SetEnvironmentVariableA("VANTRA2_DIR", nullptr);
}

TEST(Win32PlatformTest, AbsolutePathsNameADriveAndItsRootOrAShare) {
  for (const char* absolute : {"C:\\Games", "d:/games", "Z:\\", "\\\\server\\share", "//server/share"})
    EXPECT_TRUE(platform::IsAbsolutePath(absolute)) << absolute;
  // Each of these depends on a current directory, of the drive or of the process.
  for (const char* relative : {"", "Games", "..\\Games", "\\Games", "C:Games", "C:"})
    EXPECT_FALSE(platform::IsAbsolutePath(relative)) << relative;

  const TempDir dir;
  char current[MAX_PATH] = {};
  ASSERT_NE(::GetCurrentDirectoryA(MAX_PATH, current), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryA(dir.Path().string().c_str()));
  EXPECT_EQ(platform::AbsolutePath("Sim"), dir / "Sim");
  EXPECT_EQ(platform::AbsolutePath("Sim\\..\\Other"), dir / "Other");
  ::SetCurrentDirectoryA(current);
  EXPECT_EQ(platform::AbsolutePath("C:\\Games\\Vantra II"), "C:\\Games\\Vantra II");
}

TEST(Win32PlatformTest, AReadOnlyFileIsReplacedAndItsOtherNameKeepsItsBytes) {
  platform::Win32Platform os;
  const TempDir dir;
  const std::string archive = dir.Write("AIRPORT.POD", "old archive");
  const std::string fresh = dir.Write("AIRPORT.TMP", "new archive");
  ASSERT_EQ(os.MakeHardLink(archive, dir / "AIRPORT.ZEL"), platform::kOk);
  ASSERT_TRUE(::SetFileAttributesA(archive.c_str(), FILE_ATTRIBUTE_READONLY));  // as copied from a CD

  ASSERT_EQ(os.MoveReplacing(fresh, archive), platform::kOk);
  EXPECT_EQ(ReadFileText(archive), "new archive");
  EXPECT_EQ(ReadFileText(dir / "AIRPORT.ZEL"), "old archive");
  // The attribute belongs to the file, which the backup names now: it went with the replace.
  EXPECT_EQ(::GetFileAttributesA((dir / "AIRPORT.ZEL").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST(Win32PlatformTest, AFailedReplaceLeavesTheReadOnlyAttribute) {
  platform::Win32Platform os;
  const TempDir dir;
  const std::string archive = dir.Write("AIRPORT.POD", "old archive");
  ASSERT_TRUE(::SetFileAttributesA(archive.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(os.MoveReplacing(dir / "MISSING.TMP", archive), platform::kErrorFileNotFound);
  EXPECT_NE(::GetFileAttributesA(archive.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  ::SetFileAttributesA(archive.c_str(), FILE_ATTRIBUTE_NORMAL);  // so that the folder can go
  EXPECT_EQ(ReadFileText(archive), "old archive");
}

TEST(Win32PlatformTest, ExitStatusIsTheErrorCodeButNeverSuccessOrUsage) {
  struct Case {
    std::uint32_t code;
    int status;
  };
  const Case cases[] = {
      {0, 255},         {1, 255},           {2, 2},
      {254, 254},       {255, 255},         {256, 256},
      {0x3EE, 0x3EE},   {0x30001, 196'609}, {0x7FFFFFFF, 0x7FFFFFFF},
      {0xFFFFFFFF, -1},  // exit code 0xFFFFFFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(platform::ExitStatusForError(c.code), c.status);
  }
}

}  // namespace
