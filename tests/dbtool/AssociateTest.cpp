// kalvoreth-db associate through the binary: on Windows the current user's file type that it
// writes, read back from the registry, and taken back by --remove; elsewhere a refusal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"
#ifdef _WIN32
#include "platform/win32/WindowsHeaders.h"
#endif

namespace {

ToolResult Associate(const TempDir& box, std::vector<std::string> arguments) {
  ToolRun run;
  run.arguments = {"associate"};
  run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
  run.workingDirectory = box.Path().string();
  return RunTool(KALVORETH_DB_BINARY, run);
}

#ifdef _WIN32
constexpr const char* kClasses = "Software\\Classes\\";

// Returns the default value of the key `path` under the current user's classes; nullopt when
// the key or its default value is missing.
std::optional<std::string> DefaultOf(const std::string& path) {
  char text[1024] = {};
  DWORD size = sizeof text;
  if (::RegGetValueA(HKEY_CURRENT_USER, (kClasses + path).c_str(), nullptr, RRF_RT_REG_SZ, nullptr, text, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return std::string(text);
}

bool KeyExists(const std::string& path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, (kClasses + path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

// Takes the association back however the test ends, so the user's registry stays as it was.
struct Dissociation {
  const TempDir& box;
  ~Dissociation() { Associate(box, {"--remove"}); }
};

TEST(AssociateTest, DexFilesOpenWithKalvorethAndOfferPreviewUntilRemoved) {
  const TempDir box;
  const Dissociation cleanUp{box};
  const ToolResult associated = Associate(box, {});
  ASSERT_EQ(associated.exitStatus, 0) << associated.standardOutput << associated.standardError;

  // Both programs lie in the build's folder, as in the zip.
  const std::string folder = std::filesystem::path(KALVORETH_DB_BINARY).parent_path().make_preferred().string();
  EXPECT_EQ(DefaultOf(".dex"), "Kalvoreth.DexFile");
  EXPECT_EQ(DefaultOf("Kalvoreth.DexFile"), "Vantra II navigation update");
  EXPECT_EQ(DefaultOf("Kalvoreth.DexFile\\shell"), "open");
  EXPECT_EQ(DefaultOf("Kalvoreth.DexFile\\shell\\open\\command"), "\"" + folder + "\\kalvoreth.exe\" -PX \"%1\"");
  EXPECT_EQ(DefaultOf("Kalvoreth.DexFile\\shell\\preview"), "Preview");
  EXPECT_EQ(DefaultOf("Kalvoreth.DexFile\\shell\\preview\\command"),
            "\"" + folder + "\\kalvoreth-db.exe\" preview --svg \"%1.svg\" \"%1\"");
  EXPECT_EQ(associated.standardOutput,
            ".dex files now open with " + folder + "\\kalvoreth.exe -PX, and offer Preview, for this user\n");
  // Again: the same values, nothing twice.
  ASSERT_EQ(Associate(box, {}).exitStatus, 0);
  EXPECT_EQ(DefaultOf("Kalvoreth.DexFile\\shell\\open\\command"), "\"" + folder + "\\kalvoreth.exe\" -PX \"%1\"");

  const ToolResult removed = Associate(box, {"--remove"});
  ASSERT_EQ(removed.exitStatus, 0) << removed.standardOutput;
  EXPECT_FALSE(KeyExists("Kalvoreth.DexFile"));
  EXPECT_FALSE(KeyExists(".dex"));
  // Nothing left to remove is no failure.
  EXPECT_EQ(Associate(box, {"--remove"}).exitStatus, 0);
}

TEST(AssociateTest, RemovingLeavesAnExtensionThatAnotherProgramTookSince) {
  const TempDir box;
  const Dissociation cleanUp{box};
  ASSERT_EQ(Associate(box, {}).exitStatus, 0);
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Classes\\.dex", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
            ERROR_SUCCESS);
  const std::string other = "Other.Program";
  ::RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(other.c_str()),
                   static_cast<DWORD>(other.size() + 1));
  ::RegCloseKey(key);

  ASSERT_EQ(Associate(box, {"--remove"}).exitStatus, 0);
  EXPECT_FALSE(KeyExists("Kalvoreth.DexFile"));
  EXPECT_EQ(DefaultOf(".dex"), other);
  ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Classes\\.dex");
}
#else
TEST(AssociateTest, IsForWindowsOnly) {
  const TempDir box;
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"--remove"}}) {
    const ToolResult result = Associate(box, arguments);
    EXPECT_EQ(result.exitStatus, 64);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_TRUE(result.standardError.starts_with(
        "kalvoreth-db associate: this command is for Windows only\n"
        "usage: kalvoreth-db [--dir SIMDIR] associate [--remove]\n"))
        << result.standardError;
  }
}
#endif

}  // namespace
