// What the POSIX backend adds to the platform contract: choices among case variants that a
// case-sensitive file system allows, descriptors, signals, time zones and modes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/PosixPlatform.h"
#include "tests/platform/posix/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string MappedText(platform::Platform& os, const std::string& path) {
  platform::FileView view;
  if (os.MapReadOnly(path, view) != platform::kOk) return "(not mapped)";
  std::string text(reinterpret_cast<const char*>(view.bytes), view.size);
  os.Unmap(view);
  return text;
}

void WriteThrough(platform::Platform& os, const std::string& path, std::string_view text) {
  platform::WriteHandle file = platform::kNoFile;
  ASSERT_EQ(os.CreateForWriting(path, file), platform::kOk);
  EXPECT_EQ(os.WriteAll(file, ToBytes(text)), platform::kOk);
  EXPECT_EQ(os.Close(file), platform::kOk);
}

TEST(PosixPlatformTest, PrefersTheExactNameAmongCaseVariants) {
  platform::PosixPlatform os;
  const TempDir dir;
  dir.Write("a.txt", "lower");
  dir.Write("A.TXT", "upper");
  EXPECT_EQ(MappedText(os, dir / "a.txt"), "lower");
  EXPECT_EQ(MappedText(os, dir / "A.TXT"), "upper");
  EXPECT_EQ(MappedText(os, dir / "A.txt"), "upper");  // no exact match: "A.TXT" sorts first

  ASSERT_EQ(os.MoveReplacing(dir / "a.txt", dir / "a.TXT"), platform::kOk);
  EXPECT_EQ(EntriesOf(dir.Path()), std::vector<std::string>{"A.TXT"});
  EXPECT_EQ(ReadFileText(dir.Path() / "A.TXT"), "lower");
}

// A link is an existing name like any other: creating a file there fails, whether the link
// points at a file, at nothing or at a directory, and what it points at stays as it was.
TEST(PosixPlatformTest, CreatingNeverWritesThroughALink) {
  platform::PosixPlatform os;
  const TempDir outside;
  const std::string victim = outside.Write("VICTIM.DBI", "not yours");
  const TempDir dir;
  fs::create_symlink(victim, dir.Path() / "TO_FILE.NEW");
  fs::create_symlink(outside.Path() / "NOTHING.DBI", dir.Path() / "TO_NOTHING.NEW");
  fs::create_directory_symlink(outside.Path(), dir.Path() / "TO_FOLDER.NEW");
  for (const char* link : {"TO_FILE.NEW", "to_file.new", "TO_NOTHING.NEW", "TO_FOLDER.NEW"}) {
    SCOPED_TRACE(link);
    platform::WriteHandle file = platform::kNoFile;
    EXPECT_EQ(os.CreateForWriting(dir / link, file), platform::kErrorAlreadyExists);
  }
  EXPECT_EQ(ReadFileText(victim), "not yours");
  EXPECT_EQ(EntriesOf(outside.Path()), std::vector<std::string>{"VICTIM.DBI"});
}

TEST(PosixPlatformTest, NamesKeepTheCaseOfTheExistingEntryOrElseTheCaseGiven) {
  platform::PosixPlatform os;
  const TempDir dir;
  dir.Write("System/Airport.pod", "old archive");
  dir.Write("System/Airport.tmp", "new archive");

  WriteThrough(os, dir.Path().string() + "\\SYSTEM\\New.Dbi", "created");
  ASSERT_EQ(os.MakeDirectory(dir.Path().string() + "\\SYSTEM\\Backup"), platform::kOk);
  ASSERT_EQ(os.MoveReplacing(dir.Path().string() + "\\SYSTEM\\AIRPORT.TMP",
                             dir.Path().string() + "\\SYSTEM\\AIRPORT.POD"),
            platform::kOk);
  EXPECT_EQ(EntriesOf(dir.Path() / "System"), (std::vector<std::string>{"Airport.pod", "Backup", "New.Dbi"}));
  EXPECT_EQ(ReadFileText(dir.Path() / "System" / "Airport.pod"), "new archive");
}

TEST(PosixPlatformTest, WriteAllReportsAFullDisk) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  platform::PosixPlatform os;
  // Opened here: the backend creates only new files.
  const platform::WriteHandle file = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  EXPECT_EQ(os.WriteAll(file, ToBytes("no room")), platform::kErrorDiskFull);
  EXPECT_EQ(os.Close(file), platform::kOk);
}

TEST(PosixPlatformTest, WriteAllContinuesAfterShortWritesAndSignals) {
  // A handler without SA_RESTART makes a write blocked on a full pipe return early: with the
  // bytes moved so far, or with EINTR when there were none.
  struct sigaction interrupt {};
  interrupt.sa_handler = [](int) {};
  sigemptyset(&interrupt.sa_mask);
  struct sigaction saved {};
  ASSERT_EQ(::sigaction(SIGUSR1, &interrupt, &saved), 0);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);

  Bytes data(std::size_t{4} << 20);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::byte>(i * 7 + i / 251);
  platform::PosixPlatform os;
  std::atomic<platform::Status> status{platform::kErrorGeneralFailure};
  std::thread writer([&] {
    status = os.WriteAll(ends[1], data);
    ::close(ends[1]);  // the reader sees the end even when WriteAll gave up early
  });
  Bytes received;
  std::vector<std::byte> buffer(16384);
  for (;;) {
    ::pthread_kill(writer.native_handle(), SIGUSR1);
    const ssize_t count = ::read(ends[0], buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    received.insert(received.end(), buffer.begin(), buffer.begin() + count);
  }
  writer.join();
  ::close(ends[0]);
  ::sigaction(SIGUSR1, &saved, nullptr);
  EXPECT_EQ(status.load(), platform::kOk);
  EXPECT_TRUE(received == data) << "received " << received.size() << " of " << data.size() << " bytes";
}

TEST(PosixPlatformTest, OutputFilesAreClosedOnExecAndCloseReportsFailure) {
  platform::PosixPlatform os;
  const TempDir dir;
  platform::WriteHandle file = platform::kNoFile;
  ASSERT_EQ(os.CreateForWriting(dir / "Out.bin", file), platform::kOk);
  const int flags = ::fcntl(static_cast<int>(file), F_GETFD);
  EXPECT_NE(flags & FD_CLOEXEC, 0);
  EXPECT_EQ(os.Close(file), platform::kOk);
  EXPECT_NE(os.Close(file), platform::kOk);  // already closed
  EXPECT_NE(os.WriteAll(platform::kNoFile, ToBytes("x")), platform::kOk);
  EXPECT_NE(os.FlushToDisk(platform::kNoFile), platform::kOk);
}

// Sets TZ while it lives; tzset() makes the C library take each change at once.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) : zone_("TZ", zone) { ::tzset(); }

 private:
  struct TzsetOnExit {
    ~TzsetOnExit() { ::tzset(); }
  };
  TzsetOnExit restore_;  // destroyed last, once zone_ has put TZ back
  ScopedEnvironment zone_;
};

TEST(PosixPlatformTest, TimeStampIsLocalTimeWithTheOffsetOfThatInstant) {
  const ScopedTimeZone centralEurope("CET-1CEST,M3.5.0,M10.5.0/3");
  struct Case {
    const char* what;
    std::int64_t utc;
    std::int32_t local;
  };
  const Case cases[] = {
      {"1970-01-02 00:00 local, winter", 82800, 86400},
      {"2024-07-01 00:00 local, summer", 1719784800, 1719792000},
      {"beyond 32 bits: the low 32 bits", (std::int64_t{1} << 32) + 100, 3700},
  };
  platform::PosixPlatform os;
  const TempDir dir;
  const std::string path = dir.Write("Stamped.bin", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<std::time_t>(c.utc), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    platform::FileView view;
    ASSERT_EQ(os.MapReadOnly(path, view), platform::kOk);
    EXPECT_EQ(view.lastWriteTime, c.local);
    os.Unmap(view);
  }
}

TEST(PosixPlatformTest, MakeDirectoryLeavesTheModeToTheUmask) {
  platform::PosixPlatform os;
  const TempDir dir;
  const mode_t saved = ::umask(027);
  const platform::Status status = os.MakeDirectory(dir / "Made");
  ::umask(saved);
  ASSERT_EQ(status, platform::kOk);
  struct stat info {};
  ASSERT_EQ(::stat((dir / "Made").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0750u);
}

TEST(PosixPlatformTest, UpperCasesNoByteBeyondAscii) {
  platform::PosixPlatform os;
  EXPECT_EQ(os.ToUpper("caf\xE9 \xFF\x80z"), "CAF\xE9 \xFF\x80Z");
}

}  // namespace
