/*
 * Checks how StatusFromErrno turns an errno, together with the path it arose for, into a Windows
 * error number. The first test varies the errno under one fixed path. The second fixes the errno
 * at ENOENT and varies the path, because that result depends on what exists on disk.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/posix/ErrnoStatus.h"
#include "tests/support/TempDir.h"

namespace {

TEST(ErrnoStatusTest, TranslatesEachErrnoToItsWindowsCode) {
  struct Case {
    int error;
    platform::Status expected;
  };
  const Case cases[] = {
      {ENOTDIR, 3}, {EACCES, 5},   {EPERM, 5},   {EISDIR, 5},         {EEXIST, 183}, {EMFILE, 4},
      {ENFILE, 4},  {ENOMEM, 8},   {EINVAL, 87}, {ENOSPC, 112},       {EDQUOT, 112}, {EROFS, 19},
      {EBUSY, 32},  {ETXTBSY, 32}, {EXDEV, 17},  {ENAMETOOLONG, 206}, {EFBIG, 223},  {EIO, 1117},
      {EPIPE, 31},  {ELOOP, 31},   {0, 31},  // a failure is never reported as success
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // The path stays the same throughout, so these codes follow from the errno alone.
    EXPECT_EQ(platform::StatusFromErrno(c.error, "/nowhere/x"), c.expected);
  }
}

TEST(ErrnoStatusTest, MissingEntryTellsAMissingFileFromAMissingFolder) {
  const TempDir dir;
  dir.Write("File.bin", "x");
  struct Case {
    std::string path;
    platform::Status expected;
  };
  // The parent folder decides. A trailing slash adds no component: the parent of "Missing/" is
  // still the temporary folder, which exists, so the file is what is missing.
  const Case cases[] = {
      {dir / "Missing.bin", platform::kErrorFileNotFound},
      {dir / "Missing/", platform::kErrorFileNotFound},
      {dir / "NoFolder/Missing.bin", platform::kErrorPathNotFound},
      {dir / "File.bin/Missing.bin", platform::kErrorPathNotFound},  // its folder is a file
      {"/kalvoreth-no-such-entry", platform::kErrorFileNotFound},
      {"kalvoreth-no-such-entry", platform::kErrorFileNotFound},  // relative: the current directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform::StatusFromErrno(ENOENT, c.path), c.expected);
  }
}

}  // namespace
