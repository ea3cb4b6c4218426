// The contract of platform::Platform, run against the backend this build compiled in. Every
// path is given in the libraries' Windows form: backslashes, letters in any case.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Returns `relative` (backslashes between its parts) under `dir`, as the libraries name files.
std::string At(const TempDir& dir, std::string_view relative) {
  // An empty `relative` gives the directory with a trailing backslash, which the listing test uses
  // on purpose.
  return dir.Path().string() + "\\" + std::string(relative);
}

// Lays out what every condition below meets: Data.bin, Empty.bin, Folder\Inside.txt.
void MakeStandardTree(const TempDir& dir) {
  // The contents matter: the tests compare them after refused calls, and one expects Data.bin to
  // be 4 bytes long.
  dir.Write("Data.bin", "data");
  dir.Write("Empty.bin", "");
  dir.Write("Folder/Inside.txt", "inside");
}

// Maps `path` and unmaps at once; checks that a failure leaves the view empty.
platform::Status MapStatus(platform::Platform& os, const std::string& path) {
  platform::FileView view;
  const platform::Status status = os.MapReadOnly(path, view);
  if (status == platform::kOk) {
    os.Unmap(view);
  } else {
    EXPECT_EQ(view.bytes, nullptr);
  }
  return status;
}

// Closes the handle on success, so that no open file is left in the temporary directory. A failing
// Close is reported as a test failure of its own; the status returned is still that of the
// creation.
platform::Status CreateStatus(platform::Platform& os, const std::string& path) {
  platform::WriteHandle file = platform::kNoFile;
  const platform::Status status = os.CreateForWriting(path, file);
  if (status == platform::kOk) {
    EXPECT_EQ(os.Close(file), platform::kOk);
  }
  return status;
}

// The vector starts with a stale name, so a failing call that leaves its output untouched is
// noticed. Whether a successful call drops the name is checked in ListsADirectoryAsItStandsOnDisk.
platform::Status ListStatus(platform::Platform& os, const std::string& path) {
  std::vector<std::string> names = {"stale"};
  const platform::Status status = os.ListDirectory(path, names);
  EXPECT_TRUE(names.empty() || status == platform::kOk);
  return status;
}

// Returns the local wall-clock time of `file`'s last write in seconds since 1970, worked out
// from the calendar fields of the local time so as not to share the backend's arithmetic.
std::int64_t LocalLastWriteSeconds(const fs::path& file) {
  using std::chrono::duration_cast;
  using std::chrono::seconds;
  const auto written = std::chrono::file_clock::to_sys(fs::last_write_time(file));
  // Rounds down to whole seconds before the conversion, so that to_time_t has no fraction to round
  // in a way of its own.
  const std::time_t utc = std::chrono::system_clock::to_time_t(std::chrono::floor<seconds>(written));
  // localtime returns a pointer to storage that later calls reuse, hence the copy.
  const std::tm local = *std::localtime(&utc);
  // tm_year counts from 1900 and tm_mon from 0: the values 124, 0 and 15 give 15 January 2024.
  const std::chrono::sys_days day{std::chrono::year{local.tm_year + 1900} /
                                  std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)} /
                                  std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
  // The local calendar fields are counted as if they were UTC, which yields local seconds. For 15
  // January 2024, 12:34:56 local time, that is 19737 days * 86400 + 45296 = 1705322096, whatever
  // the zone.
  return duration_cast<seconds>(day.time_since_epoch()).count() + local.tm_hour * 3600 + local.tm_min * 60 +
         local.tm_sec;
}

// One row of the table: a call made on a fresh standard tree and the code it must return. `call`
// is a plain function pointer, so the lambdas in the table must not capture anything; their `auto`
// parameters are deduced from this signature.
struct Condition {
  const char* what;
  platform::Status (*call)(platform::Platform& os, const TempDir& dir);
  platform::Status expected;
};

// The codes follow a pattern. A missing last name gives kErrorFileNotFound and a missing folder
// before it kErrorPathNotFound; a name already taken, in whatever case, gives kErrorAlreadyExists;
// a directory where a file is needed mostly gives kErrorAccessDenied. Two rows stand out: listing
// a missing directory reports the path as not found, while removing one reports the file as not
// found.
constexpr Condition kConditions[] = {
    {"map a missing file", [](auto& os, const auto& dir) { return MapStatus(os, At(dir, "Missing.bin")); },
     platform::kErrorFileNotFound},
    {"map in a missing folder",
     [](auto& os, const auto& dir) { return MapStatus(os, At(dir, "NoFolder\\Data.bin")); },
     platform::kErrorPathNotFound},
    {"map through a file used as a folder",
     [](auto& os, const auto& dir) { return MapStatus(os, At(dir, "Data.bin\\Inner.bin")); },
     platform::kErrorPathNotFound},
    {"map a directory", [](auto& os, const auto& dir) { return MapStatus(os, At(dir, "Folder")); },
     platform::kErrorAccessDenied},
    {"map an empty file", [](auto& os, const auto& dir) { return MapStatus(os, At(dir, "Empty.bin")); },
     platform::kErrorFileInvalid},
    {"create in a missing folder",
     [](auto& os, const auto& dir) { return CreateStatus(os, At(dir, "NoFolder\\New.bin")); },
     platform::kErrorPathNotFound},
    {"create over a directory", [](auto& os, const auto& dir) { return CreateStatus(os, At(dir, "Folder")); },
     platform::kErrorAlreadyExists},
    {"create over a file", [](auto& os, const auto& dir) { return CreateStatus(os, At(dir, "Data.bin")); },
     platform::kErrorAlreadyExists},
    {"create over an empty file",
     [](auto& os, const auto& dir) { return CreateStatus(os, At(dir, "Empty.bin")); },
     platform::kErrorAlreadyExists},
    {"create over a file in another case",
     [](auto& os, const auto& dir) { return CreateStatus(os, At(dir, "FOLDER\\INSIDE.TXT")); },
     platform::kErrorAlreadyExists},
    {"make a directory that exists",
     [](auto& os, const auto& dir) { return os.MakeDirectory(At(dir, "Folder")); },
     platform::kErrorAlreadyExists},
    {"make a directory in another case",
     [](auto& os, const auto& dir) { return os.MakeDirectory(At(dir, "FOLDER")); },
     platform::kErrorAlreadyExists},
    {"make a directory where a file is",
     [](auto& os, const auto& dir) { return os.MakeDirectory(At(dir, "Data.bin")); },
     platform::kErrorAlreadyExists},
    {"make a directory in a missing folder",
     [](auto& os, const auto& dir) { return os.MakeDirectory(At(dir, "NoFolder\\Sub")); },
     platform::kErrorPathNotFound},
    {"move onto an existing name",
     [](auto& os, const auto& dir) {
       // The source exists, so only the occupied target can cause the refusal.
       return os.MoveNoReplace(At(dir, "Data.bin"), At(dir, "Folder\\Inside.txt"));
     },
     platform::kErrorAlreadyExists},
    {"move onto an existing name in another case",
     [](auto& os, const auto& dir) {
       // On a file system that tells cases apart these names do not collide by themselves, so the
       // backend has to find the existing entry before it moves anything. Otherwise a second entry
       // differing only in case would appear.
       return os.MoveNoReplace(At(dir, "Data.bin"), At(dir, "FOLDER\\INSIDE.TXT"));
     },
     platform::kErrorAlreadyExists},
    {"move a missing file",
     [](auto& os, const auto& dir) { return os.MoveNoReplace(At(dir, "Missing.bin"), At(dir, "New.bin")); },
     platform::kErrorFileNotFound},
    {"move into a missing folder",
     [](auto& os, const auto& dir) {
       // The source exists, so the code must describe the target's folder. The backend may not
       // create that folder.
       return os.MoveNoReplace(At(dir, "Data.bin"), At(dir, "NoFolder\\New.bin"));
     },
     platform::kErrorPathNotFound},
    {"move a missing file over another",
     [](auto& os, const auto& dir) { return os.MoveReplacing(At(dir, "Missing.bin"), At(dir, "Data.bin")); },
     platform::kErrorFileNotFound},
    {"move a file over a directory",
     [](auto& os, const auto& dir) { return os.MoveReplacing(At(dir, "Data.bin"), At(dir, "Folder")); },
     platform::kErrorAccessDenied},
    {"move a file over one in a missing folder",
     [](auto& os, const auto& dir) {
       // Being allowed to replace a file does not extend to making the folder it would stand in.
       return os.MoveReplacing(At(dir, "Data.bin"), At(dir, "NoFolder\\Data.bin"));
     },
     platform::kErrorPathNotFound},
    {"link a missing file",
     [](auto& os, const auto& dir) { return os.MakeHardLink(At(dir, "Missing.bin"), At(dir, "New.bin")); },
     platform::kErrorFileNotFound},
    {"link onto an existing name",
     [](auto& os, const auto& dir) {
       // A link never replaces its target: Inside.txt must still read "inside" afterwards.
       return os.MakeHardLink(At(dir, "Data.bin"), At(dir, "Folder\\Inside.txt"));
     },
     platform::kErrorAlreadyExists},
    {"link onto an existing name in another case",
     [](auto& os, const auto& dir) {
       // As for the move, the target is looked up without regard to case before the link is made.
       return os.MakeHardLink(At(dir, "Data.bin"), At(dir, "FOLDER\\INSIDE.TXT"));
     },
     platform::kErrorAlreadyExists},
    {"link into a missing folder",
     [](auto& os, const auto& dir) {
       // The existing file is fine here; the code speaks of the folder for the new name.
       return os.MakeHardLink(At(dir, "Data.bin"), At(dir, "NoFolder\\New.bin"));
     },
     platform::kErrorPathNotFound},
    {"list a missing folder", [](auto& os, const auto& dir) { return ListStatus(os, At(dir, "NoFolder")); },
     platform::kErrorPathNotFound},
    {"list a file", [](auto& os, const auto& dir) { return ListStatus(os, At(dir, "Data.bin")); },
     platform::kErrorPathNotFound},
    {"remove a missing file", [](auto& os, const auto& dir) { return os.RemoveFile(At(dir, "Missing.bin")); },
     platform::kErrorFileNotFound},
    {"remove in a missing folder",
     [](auto& os, const auto& dir) { return os.RemoveFile(At(dir, "NoFolder\\Data.bin")); },
     platform::kErrorPathNotFound},
    {"remove a directory", [](auto& os, const auto& dir) { return os.RemoveFile(At(dir, "Folder")); },
     platform::kErrorAccessDenied},
    {"list a missing directory",
     [](auto& os, const auto& dir) {
       // The same condition as "list a missing folder" above, but with a vector that starts out
       // empty.
       std::vector<std::string> names;
       return os.ListDirectory(At(dir, "NoFolder"), names);
     },
     platform::kErrorPathNotFound},
    {"remove a missing directory",
     [](auto& os, const auto& dir) { return os.RemoveEmptyDirectory(At(dir, "NoFolder")); },
     platform::kErrorFileNotFound},
    {"query a missing file",
     [](auto& os, const auto& dir) {
       platform::FileInfo info;
       return os.QueryFile(At(dir, "Missing.bin"), info);
     },
     platform::kErrorFileNotFound},
    {"query a directory",
     [](auto& os, const auto& dir) {
       // Only files can be queried. A directory is refused with an error and not described with
       // some size.
       platform::FileInfo info;
       return os.QueryFile(At(dir, "Folder"), info);
     },
     platform::kErrorAccessDenied},
};

TEST(PlatformTest, EachFailingConditionReturnsItsCode) {
  for (const Condition& condition : kConditions) {
    SCOPED_TRACE(condition.what);
    // Every row gets its own directory and tree, so the rows do not depend on their order or on
    // what an earlier call did.
    const TempDir dir;
    MakeStandardTree(dir);
    // EXPECT and not ASSERT, so that after a wrong code the state of the tree is still checked and
    // the remaining rows still run.
    EXPECT_EQ(condition.call(platform::Default(), dir), condition.expected);
    // A refused call changes nothing.
    EXPECT_EQ(ReadFileText(dir.Path() / "Data.bin"), "data");
    EXPECT_EQ(ReadFileText(dir.Path() / "Folder" / "Inside.txt"), "inside");
    // The full list also shows a leftover, such as a New.bin created by a call that then reported
    // failure.
    EXPECT_EQ(EntriesOf(dir.Path()), (std::vector<std::string>{"Data.bin", "Empty.bin", "Folder"}));
  }
}

// Writes a file in several pieces through one handle, then compares it twice: read by the test's
// own helper and mapped by the backend. A fault in writing thus cannot be hidden by a matching one
// in mapping.
TEST(PlatformTest, WrittenFileMapsBackWithSizeAndLocalTime) {
  platform::Platform& os = platform::Default();
  const TempDir dir;
  // A NUL, a byte above 0x7F and a line feed would each show a backend that treats the data as
  // text.
  const Bytes first = {std::byte{'P'}, std::byte{0}, std::byte{0xFF}, std::byte{'\n'}};
  const Bytes second = ToBytes("second part");
  platform::WriteHandle file = platform::kNoFile;
  ASSERT_EQ(os.CreateForWriting(At(dir, "Out.bin"), file), platform::kOk);
  EXPECT_EQ(os.WriteAll(file, first), platform::kOk);
  // Writing nothing must succeed and add nothing.
  EXPECT_EQ(os.WriteAll(file, {}), platform::kOk);
  EXPECT_EQ(os.WriteAll(file, second), platform::kOk);
  // The flush needs the open handle, so it comes before Close.
  EXPECT_EQ(os.FlushToDisk(file), platform::kOk);
  EXPECT_EQ(os.Close(file), platform::kOk);

  // 4 bytes and 11 bytes, in the order written: 15 in all.
  Bytes expected = first;
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(ReadFileBytes(dir.Path() / "Out.bin"), expected);

  platform::FileView view;
  // ASSERT here and below, since the comparison reads through the pointer.
  ASSERT_EQ(os.MapReadOnly(At(dir, "Out.bin"), view), platform::kOk);
  ASSERT_NE(view.bytes, nullptr);
  EXPECT_EQ(Bytes(view.bytes, view.bytes + view.size), expected);
  EXPECT_EQ(view.size, expected.size());
  // The view holds local time, not UTC, in 32 bits, so the expected value is narrowed in the same
  // way.
  EXPECT_EQ(view.lastWriteTime, static_cast<std::int32_t>(LocalLastWriteSeconds(dir.Path() / "Out.bin")));
  os.Unmap(view);
}

TEST(PlatformTest, ListsADirectoryAsItStandsOnDisk) {
  platform::Platform& os = platform::Default();
  const TempDir dir;
  MakeStandardTree(dir);
  std::vector<std::string> names = {"stale"};
  // The folder is called "Folder" on disk. The name returned must have the spelling on disk, and
  // the stale name must be gone.
  ASSERT_EQ(os.ListDirectory(At(dir, "FOLDER"), names), platform::kOk);
  EXPECT_EQ(names, std::vector<std::string>{"Inside.txt"});
  // The first path ends in a backslash, the second does not; both must name the same directory.
  for (const std::string& path : {At(dir, ""), dir.Path().string()}) {
    SCOPED_TRACE(path);
    ASSERT_EQ(os.ListDirectory(path, names), platform::kOk);
    // The order of a listing is not part of the contract, so it is sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Data.bin", "Empty.bin", "Folder"}));
  }
  ASSERT_EQ(os.MakeDirectory(At(dir, "Empty")), platform::kOk);
  ASSERT_EQ(os.ListDirectory(At(dir, "Empty"), names), platform::kOk);
  // `names` still held three entries before this call. An empty result shows that it was cleared,
  // and that "." and ".." are not reported.
  EXPECT_TRUE(names.empty());
}

// After the three calls C.bin alone is left, and its content "b" proves that B.bin took the place
// of the old C.bin.
TEST(PlatformTest, MovesAndRemovals) {
  platform::Platform& os = platform::Default();
  const TempDir dir;
  dir.Write("A.bin", "a");
  dir.Write("B.bin", "b");
  dir.Write("C.bin", "c");

  EXPECT_EQ(os.MoveNoReplace(At(dir, "A.bin"), At(dir, "Moved.bin")), platform::kOk);
  EXPECT_EQ(os.MoveReplacing(At(dir, "B.bin"), At(dir, "C.bin")), platform::kOk);
  EXPECT_EQ(os.RemoveFile(At(dir, "Moved.bin")), platform::kOk);
  EXPECT_EQ(EntriesOf(dir.Path()), (std::vector<std::string>{"C.bin"}));
  EXPECT_EQ(ReadFileText(dir.Path() / "C.bin"), "b");
}

// The swap of an archive: the old one gets a second name, the new one replaces it in one step,
// and the directory goes to stable storage.
TEST(PlatformTest, ASecondNameKeepsTheOldDataWhenTheFirstIsReplaced) {
  platform::Platform& os = platform::Default();
  const TempDir dir;
  dir.Write("Archive.pod", "old");
  dir.Write("Archive.tmp", "new");

  // The source is named in another case than on disk, so linking has to resolve it as mapping
  // does.
  ASSERT_EQ(os.MakeHardLink(At(dir, "ARCHIVE.POD"), At(dir, "Archive.zel")), platform::kOk);
  EXPECT_EQ(ReadFileText(dir.Path() / "Archive.zel"), "old");
  EXPECT_EQ(os.FlushDirectoryOf(At(dir, "Archive.zel")), platform::kOk);
  // The replacement must exchange the directory entry. If it copied the new bytes into the
  // existing file, Archive.zel, which names the same file, would read "new" as well.
  ASSERT_EQ(os.MoveReplacing(At(dir, "Archive.tmp"), At(dir, "Archive.pod")), platform::kOk);
  EXPECT_EQ(os.FlushDirectoryOf(At(dir, "Archive.pod")), platform::kOk);
  // Archive.tmp is gone: the move used up its name.
  EXPECT_EQ(EntriesOf(dir.Path()), (std::vector<std::string>{"Archive.pod", "Archive.zel"}));
  EXPECT_EQ(ReadFileText(dir.Path() / "Archive.pod"), "new");
  EXPECT_EQ(ReadFileText(dir.Path() / "Archive.zel"), "old");

  // Removing one name leaves the other.
  ASSERT_EQ(os.MakeHardLink(At(dir, "Archive.zel"), At(dir, "Second.zel")), platform::kOk);
  ASSERT_EQ(os.RemoveFile(At(dir, "Archive.zel")), platform::kOk);
  EXPECT_EQ(ReadFileText(dir.Path() / "Second.zel"), "old");
  // Flushing a directory needs no file of that name in it.
  EXPECT_EQ(os.FlushDirectoryOf(At(dir, "Missing.bin")), platform::kOk);
}

// Follows one tree through listing, linking and removal. The later steps build on the earlier
// ones: the link made in Folder is what raises the count, and both files must go before the folder
// can.
TEST(PlatformTest, ListsRemovesAndCountsNames) {
  platform::Platform& os = platform::Default();
  const TempDir dir;
  MakeStandardTree(dir);
  std::vector<std::string> names = {"left over"};
  ASSERT_EQ(os.ListDirectory(At(dir, "FOLDER"), names), platform::kOk);
  EXPECT_EQ(names, std::vector<std::string>{"Inside.txt"});
  ASSERT_EQ(os.ListDirectory(dir.Path().string(), names), platform::kOk);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Data.bin", "Empty.bin", "Folder"}));

  platform::FileInfo info;
  // Found in another case; the size is the 4 bytes of "data", and a file with a single name counts
  // one link.
  ASSERT_EQ(os.QueryFile(At(dir, "DATA.BIN"), info), platform::kOk);
  EXPECT_EQ(info.size, 4u);
  EXPECT_EQ(info.linkCount, 1u);
  // The second name lies in another folder, yet counts towards the same file.
  ASSERT_EQ(os.MakeHardLink(At(dir, "Data.bin"), At(dir, "Folder\\Second.bin")), platform::kOk);
  ASSERT_EQ(os.QueryFile(At(dir, "Data.bin"), info), platform::kOk);
  EXPECT_EQ(info.linkCount, 2u);
  // An empty file can be queried, although it cannot be mapped.
  ASSERT_EQ(os.QueryFile(At(dir, "Empty.bin"), info), platform::kOk);
  EXPECT_EQ(info.size, 0u);

  // A directory that still holds a file stays.
  EXPECT_NE(os.RemoveEmptyDirectory(At(dir, "Folder")), platform::kOk);
  EXPECT_TRUE(fs::is_directory(dir.Path() / "Folder"));
  ASSERT_EQ(os.RemoveFile(At(dir, "Folder\\Inside.txt")), platform::kOk);
  // Takes away the second name of Data.bin, which brings its count back to 1 at the end of the
  // test.
  ASSERT_EQ(os.RemoveFile(At(dir, "Folder\\Second.bin")), platform::kOk);
  ASSERT_EQ(os.ListDirectory(At(dir, "Folder"), names), platform::kOk);
  EXPECT_EQ(names, std::vector<std::string>{});
  // The folder is empty now, and is found by its lower-case name.
  ASSERT_EQ(os.RemoveEmptyDirectory(At(dir, "folder")), platform::kOk);
  EXPECT_EQ(EntriesOf(dir.Path()), (std::vector<std::string>{"Data.bin", "Empty.bin"}));
  ASSERT_EQ(os.QueryFile(At(dir, "Data.bin"), info), platform::kOk);
  EXPECT_EQ(info.linkCount, 1u);
}

// For a name that is not there both calls answer false, also when its folder is missing.
TEST(PlatformTest, ExistsAndIsDirectory) {
  platform::Platform& os = platform::Default();
  const TempDir dir;
  MakeStandardTree(dir);
  // Made by the backend, unlike Folder, so the table covers directories from both sources.
  ASSERT_EQ(os.MakeDirectory(At(dir, "Made")), platform::kOk);
  struct Case {
    const char* path;
    bool exists;
    bool directory;
  };
  const Case cases[] = {
      {"Data.bin", true, false},     {"DATA.BIN", true, false},
      {"Folder", true, true},        {"folder\\inside.TXT", true, false},
      {"FOLDER", true, true},        {"Made", true, true},
      {"Missing.bin", false, false}, {"NoFolder\\Data.bin", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(os.Exists(At(dir, c.path)), c.exists);
    EXPECT_EQ(os.IsDirectory(At(dir, c.path)), c.directory);
  }
}

// Both the folder and the file differ in case from the request, so every part of the path has to
// be matched, not just the last one.
TEST(PlatformTest, FindsFilesWhateverTheCaseOfTheirNames) {
  platform::Platform& os = platform::Default();
  const TempDir dir;
  dir.Write("Database/Airport.dbd", "airports");

  platform::FileView view;
  ASSERT_EQ(os.MapReadOnly(At(dir, "DATABASE\\AIRPORT.DBD"), view), platform::kOk);
  // Built from pointer and size, because mapped bytes have no terminator.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.bytes), view.size), "airports");
  os.Unmap(view);
  EXPECT_TRUE(os.Exists(At(dir, "database\\airport.DBD")));
  EXPECT_TRUE(os.IsDirectory(At(dir, "DATABASE")));
}

// Creating, making a directory, moving and removing must all go into the existing "Database"
// folder when asked for "DATABASE", and not start a second folder beside it.
TEST(PlatformTest, WritesToTheExistingEntryOfACaseVariant) {
  platform::Platform& os = platform::Default();
  const TempDir dir;
  dir.Write("Database/Airport.dbd", "old");
  dir.Write("Database/Airport.tmp", "moved in");

  platform::WriteHandle file = platform::kNoFile;
  // No Airport.dbi exists in any case, so the creation succeeds. The new file keeps the spelling
  // of the request, while its folder is the one already there.
  ASSERT_EQ(os.CreateForWriting(At(dir, "DATABASE\\AIRPORT.DBI"), file), platform::kOk);
  EXPECT_EQ(os.WriteAll(file, ToBytes("new")), platform::kOk);
  EXPECT_EQ(os.Close(file), platform::kOk);
  // A single entry shows that no DATABASE folder was added.
  EXPECT_EQ(EntriesOf(dir.Path()), (std::vector<std::string>{"Database"}));
  EXPECT_EQ(EntriesOf(dir.Path() / "Database"),
            (std::vector<std::string>{"AIRPORT.DBI", "Airport.dbd", "Airport.tmp"}));
  EXPECT_EQ(ReadFileText(dir.Path() / "Database" / "AIRPORT.DBI"), "new");
  // Removed again by a third spelling, which leaves Airport.dbd and Airport.tmp for the steps
  // below.
  ASSERT_EQ(os.RemoveFile(At(dir, "database\\airport.dbi")), platform::kOk);

  ASSERT_EQ(os.MakeDirectory(At(dir, "DATABASE\\Sub")), platform::kOk);
  EXPECT_TRUE(fs::is_directory(dir.Path() / "Database" / "Sub"));

  // Source and target both differ in case from the disk. The existing Airport.dbd has to be
  // replaced, not joined by a second AIRPORT.DBD.
  ASSERT_EQ(os.MoveReplacing(At(dir, "database\\airport.TMP"), At(dir, "DATABASE\\AIRPORT.DBD")),
            platform::kOk);
  EXPECT_EQ(EntriesOf(dir.Path() / "Database").size(), 2u);  // the new name and Sub
  // The spelling left after the replacement is open, so the file is taken by position: either
  // spelling begins with "A" and is expected before "Sub".
  EXPECT_EQ(ReadFileText(dir.Path() / "Database" / EntriesOf(dir.Path() / "Database")[0]), "moved in");

  // Works whichever spelling the move left behind.
  ASSERT_EQ(os.RemoveFile(At(dir, "DATABASE\\AIRPORT.DBD")), platform::kOk);
  EXPECT_EQ(EntriesOf(dir.Path() / "Database"), (std::vector<std::string>{"Sub"}));
}

// The time is read before and after the call, and the result must lie between the two, which needs
// no guess at how long the call takes.
TEST(PlatformTest, NowIsTheCurrentUtcTime) {
  const std::int64_t before =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const std::int64_t now = platform::Default().NowUtc();
  const std::int64_t after =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // The C library's time() may read a coarse clock that trails the precise one by a tick.
  EXPECT_LE(before - 1, now);
  EXPECT_LE(now, after);
}

// Worked out from the C library's calendar fields, as LocalLastWriteSeconds does above.
TEST(PlatformTest, LocalTimeFollowsTheZoneOfEachDate) {
  using std::chrono::sys_days;
  // January and July differ in offset in zones with daylight saving time, so a backend that
  // applies today's offset to every date fails on one of them.
  const sys_days dates[] = {sys_days{std::chrono::year{2024} / 1 / 15}, sys_days{std::chrono::year{2024} / 7 / 15},
                            sys_days{std::chrono::year{2026} / 12 / 14}};
  for (const sys_days date : dates) {
    // 45,296 seconds are 12:34:56, so a mistake in hours, minutes or seconds shows up separately.
    const std::int64_t utc = std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count() + 45'296;
    SCOPED_TRACE(utc);
    const std::time_t instant = static_cast<std::time_t>(utc);
    const std::tm local = *std::localtime(&instant);
    // The local day can differ from the UTC day: at UTC+12 this instant is 00:34:56 on the next
    // day. The date is therefore rebuilt from the local fields and not taken from `date`.
    const sys_days day{std::chrono::year{local.tm_year + 1900} / std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)} /
                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
    const std::int64_t expected = std::chrono::duration_cast<std::chrono::seconds>(day.time_since_epoch()).count() +
                                  local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    EXPECT_EQ(platform::Default().LocalTimeOf(utc), expected);
  }
}

TEST(PlatformTest, UpperCasesAsciiLetters) {
  // '@', '[', '`' and '{' are the direct neighbours of 'A', 'Z', 'a' and 'z' in ASCII. A range
  // that is off by one would change one of them.
  EXPECT_EQ(platform::Default().ToUpper("database\\Airport.dbd @[`{ 09 ~"),
            "DATABASE\\AIRPORT.DBD @[`{ 09 ~");
  // Empty text gives empty text.
  EXPECT_EQ(platform::Default().ToUpper(""), "");
}

}  // namespace

namespace {

// Locks `path` as `kind` without waiting; returns the status and, on success, the handle.
platform::Status TryLock(platform::Platform& os, const std::string& path, platform::LockKind kind,
                         platform::LockHandle& lock, std::string_view text = "") {
  // Reset first, so that a refused attempt cannot leave the handle of an earlier lock in the
  // variable.
  lock = platform::kNoLock;
  return os.LockFile(path, kind, false, text, lock);
}

}  // namespace

// Each lock below is taken through its own handle, as two processes would take it: the
// conflicts between handles of one process are those between processes.
TEST(PlatformTest, LocksExcludeEachOtherAsTheirKindsSay) {
  // Takes the locks in stages: two readers against a writer, then a writer against both kinds,
  // then a reader again once the file is free.
  platform::Platform& os = platform::Default();
  const TempDir dir;
  const std::string path = At(dir, "Lock");
  using platform::LockKind;

  platform::LockHandle first = platform::kNoLock;
  platform::LockHandle second = platform::kNoLock;
  platform::LockHandle third = platform::kNoLock;
  ASSERT_EQ(TryLock(os, path, LockKind::kShared, first), platform::kOk);
  ASSERT_EQ(TryLock(os, path, LockKind::kShared, second), platform::kOk) << "readers share";
  EXPECT_EQ(TryLock(os, path, LockKind::kExclusive, third), platform::kErrorLockViolation);
  os.Unlock(first, LockKind::kShared);
  // One reader has gone, but the second still keeps the writer out. The lock must count its
  // readers, not end with the first release.
  EXPECT_EQ(TryLock(os, path, LockKind::kExclusive, third), platform::kErrorLockViolation);
  os.Unlock(second, LockKind::kShared);

  // Granted only now that both readers have let go. The text is written into the lock file and
  // tells others who holds it.
  ASSERT_EQ(TryLock(os, path, LockKind::kExclusive, first, "1234 writer\n"), platform::kOk);
  EXPECT_EQ(TryLock(os, path, LockKind::kShared, second), platform::kErrorLockViolation);
  EXPECT_EQ(TryLock(os, path, LockKind::kExclusive, second), platform::kErrorLockViolation);
  // The holder's text stays readable while the lock is held, and goes when it is let go.
  EXPECT_EQ(os.ReadFileStart(path, 100), "1234 writer\n");
  // The second argument is an upper limit: 100 returns the whole text of 12 bytes, 4 cuts it
  // short.
  EXPECT_EQ(os.ReadFileStart(path, 4), "1234");
  // The file holds little more than the text, so whatever range the backend locks must not make
  // the file grow.
  EXPECT_LT(fs::file_size(dir.Path() / "Lock"), 100u) << "the locked byte is no part of the file";
  os.Unlock(first, LockKind::kExclusive);
  // The file may remain, but a released lock must not go on naming its former holder.
  EXPECT_EQ(os.ReadFileStart(path, 100), "");
  // The earlier refusals on `second` left nothing behind that would block a new lock.
  ASSERT_EQ(TryLock(os, path, LockKind::kShared, second), platform::kOk);
  os.Unlock(second, LockKind::kShared);
}

// One thread holds the lock for a while as the main thread asks for it with waiting allowed. The
// call must block and then succeed, where a call without waiting returns kErrorLockViolation.
TEST(PlatformTest, AWaitingLockIsGrantedWhenTheHolderLetsGo) {
  platform::Platform& os = platform::Default();
  const TempDir dir;
  const std::string path = At(dir, "Lock");
  platform::LockHandle holder = platform::kNoLock;
  ASSERT_EQ(TryLock(os, path, platform::LockKind::kExclusive, holder, "1 holder\n"), platform::kOk);
  std::thread release([&] {
    // The pause makes it likely that the main thread is already waiting. If it comes later, it
    // finds the lock free and the test still passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    os.Unlock(holder, platform::LockKind::kExclusive);
  });
  platform::LockHandle waiter = platform::kNoLock;
  // EXPECT and not ASSERT: an early return would destroy `release` before it is joined, and that
  // ends the process through std::terminate.
  EXPECT_EQ(os.LockFile(path, platform::LockKind::kExclusive, true, "2 waiter\n", waiter), platform::kOk);
  // The thread uses `holder` and `os` by reference, so it must end before they do.
  release.join();
  // The text is now the new holder's, with nothing left of the old one.
  EXPECT_EQ(os.ReadFileStart(path, 100), "2 waiter\n");
  os.Unlock(waiter, platform::LockKind::kExclusive);
}

// Locking may create the lock file but not its folder.
TEST(PlatformTest, ALockFileCannotBeMadeInAMissingFolder) {
  platform::Platform& os = platform::Default();
  const TempDir dir;
  platform::LockHandle lock = platform::kNoLock;
  EXPECT_EQ(TryLock(os, At(dir, "NoFolder\\Lock"), platform::LockKind::kShared, lock), platform::kErrorPathNotFound);
  // Reading the start of a file that does not exist gives an empty string, the same answer as for
  // a lock that nobody holds.
  EXPECT_EQ(os.ReadFileStart(At(dir, "NoFolder\\Lock"), 10), "");
}
