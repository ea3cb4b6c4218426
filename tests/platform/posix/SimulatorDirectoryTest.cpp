// The POSIX stand-ins for the simulator directory: the environment, the stored file, the
// canonical form. Asking on the terminal is in TerminalTest.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/AbsolutePath.h"
#include "platform/posix/PosixPlatform.h"
#include "tests/platform/posix/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Returns the one stored directory; "" when none is stored.
std::string Stored(platform::PosixPlatform& os) {
  const std::vector<platform::SimulatorDirectorySetting> stored = os.StoredSimulatorDirectories();
  // EXPECT rather than ASSERT: a fatal assertion returns without a value, which compiles only in a
  // void function. A second entry therefore fails the test, yet the first is still returned.
  EXPECT_LE(stored.size(), 1u);
  return stored.empty() ? std::string() : stored.front().directory;
}

TEST(SimulatorDirectoryTest, ExplicitDirectoryIsTheEnvironmentVariable) {
  struct Case {
    const char* what;
    std::optional<std::string> value;
    std::string expected;
  };
  // Unset and empty give the same result, an empty directory, so neither counts as a choice made
  // by the user.
  const Case cases[] = {
      {"unset", std::nullopt, ""},
      {"empty", "", ""},
      {"absolute", "/home/alice/Vantra2", "/home/alice/Vantra2"},
      {"relative, left to the canonical form", "Sim", "Sim"},
  };
  // One instance serves all cases while the variable changes under it, so the environment has to
  // be read at each call; a value kept from construction would fail here.
  platform::PosixPlatform os;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScopedEnvironment variable("VANTRA2_DIR", c.value);
    EXPECT_EQ(os.ExplicitSimulatorDirectory().directory, c.expected);
    // The source names the variable even when it supplies no directory.
    EXPECT_EQ(os.ExplicitSimulatorDirectory().source, "VANTRA2_DIR");
  }
}

TEST(SimulatorDirectoryTest, StoresUnderXdgConfigHomeAndReadsItBack) {
  const TempDir dir;
  // Neither "config" nor "kalvoreth" exists yet, so storing has to create both levels.
  const ScopedEnvironment config("XDG_CONFIG_HOME", dir / "config");
  const fs::path folder = dir.Path() / "config" / "kalvoreth";
  platform::PosixPlatform os;
  EXPECT_TRUE(os.StoredSimulatorDirectories().empty());
  EXPECT_EQ(os.SimulatorDirectoryStore(), (folder / "vantra2-path").string());

  ASSERT_EQ(os.StoreSimulatorDirectory("/home/alice/Vantra2/"), platform::kOk);
  // Storing adds a line end that the caller did not pass, and reading takes it off again.
  EXPECT_EQ(ReadFileText(folder / "vantra2-path"), "/home/alice/Vantra2/\n");
  const std::vector<platform::SimulatorDirectorySetting> stored = os.StoredSimulatorDirectories();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].directory, "/home/alice/Vantra2/");
  EXPECT_EQ(stored[0].source, (folder / "vantra2-path").string());

  // Storing again replaces the old entry instead of adding a line, and the space in the path
  // survives the round trip.
  ASSERT_EQ(os.StoreSimulatorDirectory("/mnt/games/Vantra II/"), platform::kOk);
  EXPECT_EQ(Stored(os), "/mnt/games/Vantra II/");
  EXPECT_EQ(EntriesOf(folder), (std::vector<std::string>{"vantra2-path"}));  // no temporary left
}

TEST(SimulatorDirectoryTest, WithoutXdgConfigHomeUsesDotConfigInHome) {
  // An empty XDG_CONFIG_HOME has to count as unset, so both cases fall back to .config under HOME.
  for (const std::optional<std::string>& xdg :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    SCOPED_TRACE(xdg ? "XDG_CONFIG_HOME empty" : "XDG_CONFIG_HOME unset");
    const TempDir dir;
    // HOME points into the temporary folder, which keeps the test away from the user's real
    // configuration.
    const ScopedEnvironment home("HOME", dir.Path().string());
    const ScopedEnvironment config("XDG_CONFIG_HOME", xdg);
    platform::PosixPlatform os;
    ASSERT_EQ(os.StoreSimulatorDirectory("/opt/Vantra2/"), platform::kOk);
    EXPECT_EQ(ReadFileText(dir.Path() / ".config" / "kalvoreth" / "vantra2-path"), "/opt/Vantra2/\n");
    EXPECT_EQ(Stored(os), "/opt/Vantra2/");
  }
}

TEST(SimulatorDirectoryTest, StoredDirectoryIsTheFirstLine) {
  struct Case {
    const char* content;
    const char* expected;
  };
  // The carriage return of a Windows line end is dropped with the line feed, and a last line
  // without a line end still counts. For the empty file, Stored gives "" whether the platform
  // returns no entry or an empty one.
  const Case cases[] = {
      {"/first/dir\nsecond\n", "/first/dir"},
      {"/written/on/windows\r\nsecond\r\n", "/written/on/windows"},
      {"/no/line/end", "/no/line/end"},
      {"", ""},
  };
  const TempDir dir;
  const ScopedEnvironment config("XDG_CONFIG_HOME", dir.Path().string());
  platform::PosixPlatform os;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // Written directly, because StoreSimulatorDirectory refuses line breaks and adds its own line
    // end, so it could not produce these contents.
    dir.Write("kalvoreth/vantra2-path", c.content);
    EXPECT_EQ(Stored(os), c.expected);
  }
}

TEST(SimulatorDirectoryTest, StoringReportsFailuresAndKeepsTheOldFile) {
  const TempDir dir;
  dir.Write("plain-file", "x");
  platform::PosixPlatform os;
  {
    // The configuration home is a plain file here, so no folder can be created below it.
    const ScopedEnvironment config("XDG_CONFIG_HOME", dir / "plain-file");
    EXPECT_EQ(os.StoreSimulatorDirectory("/opt/Vantra2/"), platform::kErrorPathNotFound);
  }
  const ScopedEnvironment config("XDG_CONFIG_HOME", dir / "config");
  ASSERT_EQ(os.StoreSimulatorDirectory("/opt/Vantra2/"), platform::kOk);
  // Reading stops at the first line end, so this directory would come back as "/two". An empty one
  // could not be told from none stored. Both are refused, and the earlier entry still reads back.
  EXPECT_EQ(os.StoreSimulatorDirectory("/two\nlines/"), platform::kErrorInvalidParameter);
  EXPECT_EQ(os.StoreSimulatorDirectory(""), platform::kErrorInvalidParameter);
  EXPECT_EQ(Stored(os), "/opt/Vantra2/");

  // A folder where the file belongs makes the final move fail; the temporary goes away.
  const fs::path folder = dir.Path() / "config" / "kalvoreth";
  fs::remove(folder / "vantra2-path");
  fs::create_directory(folder / "vantra2-path");
  // POSIX refuses to rename a file onto a directory with EISDIR, which StatusFromErrno maps to 5,
  // access denied.
  EXPECT_EQ(os.StoreSimulatorDirectory("/opt/Other/"), platform::kErrorAccessDenied);
  EXPECT_EQ(EntriesOf(folder), (std::vector<std::string>{"vantra2-path"}));
}

TEST(SimulatorDirectoryTest, AbsolutePathsBeginAtTheRoot) {
  for (const char* absolute : {"/", "/home/alice", "//server"}) EXPECT_TRUE(platform::IsAbsolutePath(absolute)) << absolute;
  // Only a leading slash makes a path absolute. "~" is expanded by shells, not by the file system,
  // and drive letters or leading backslashes are ordinary characters in a POSIX name.
  for (const char* relative : {"", "Sim", "./Sim", "~/Sim", "C:\\Games", "\\\\server\\games"})
    EXPECT_FALSE(platform::IsAbsolutePath(relative)) << relative;
}

TEST(SimulatorDirectoryTest, CanonicalFormIsAbsoluteKeepsCaseAndEndsInASeparator) {
  const std::string current = fs::current_path().string();
  struct Case {
    std::string given;
    std::string expected;
  };
  // The form is worked out from the text, so the folders need not exist. "." and empty components
  // fall away: "./Sim/./Data" becomes the current directory plus "/Sim/Data/". A final backslash
  // already counts as the closing separator, so "Sim\\" gets no slash after it and the backslash
  // is not converted.
  const Case cases[] = {
      {"/home/alice/Vantra2", "/home/alice/Vantra2/"},
      {"/home/alice/Vantra2/", "/home/alice/Vantra2/"},
      {"/Games/VANTRA II", "/Games/VANTRA II/"},
      {"Sim", current + "/Sim/"},
      {"./Sim/./Data", current + "/Sim/Data/"},
      {"../Sim", current + "/../Sim/"},  // ".." is kept: a link on the way would change its meaning
      {"Sim\\", current + "/Sim\\"},
      {"//home//alice", "/home/alice/"},
      {"/", "/"},
      {".", current + "/"},
  };
  platform::PosixPlatform os;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(os.CanonicalSimulatorDirectory(c.given), c.expected);
  }
}

}  // namespace
