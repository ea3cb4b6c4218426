// The simulator directory in the registry, read and written for real: the value "PATH" under
// HKEY_LOCAL_MACHINE\SOFTWARE\Quorvane\Vantra II in the registry's 32-bit and 64-bit views, set
// here as the simulator's installer or a user's tool might have left it. Each test puts the
// values back as it found them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/Win32Platform.h"
#include "tests/support/ScopedRegistryValue.h"

namespace {

constexpr const char* kKey = "SOFTWARE\\Quorvane\\Vantra II";
constexpr const char* kValue = "PATH";
constexpr const char* k32BitPlace = "the registry value PATH of HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Quorvane\\Vantra II";
constexpr const char* k64BitPlace = "the registry value PATH of HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane\\Vantra II";

// Returns the value's type and bytes as stored in `view`; an empty list when it cannot be read.
std::vector<BYTE> StoredBytes(REGSAM view, DWORD& type) {
  HKEY key = nullptr;
  // `view` picks the 32-bit or the 64-bit registry for the same key path. When the key cannot be
  // opened, `type` keeps the value the caller gave it.
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return {};
  DWORD size = 0;
  std::vector<BYTE> bytes;
  // Without a buffer the query reports only the type and the size in bytes, which sizes the vector
  // for the second query.
  if (::RegQueryValueExA(key, kValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    bytes.resize(size);
    if (::RegQueryValueExA(key, kValue, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS) bytes.clear();
    bytes.resize(size);
  }
  ::RegCloseKey(key);
  return bytes;
}

// The directories StoredSimulatorDirectories returns, each followed by its place.
std::vector<std::string> Stored(platform::Win32Platform& os) {
  // Flattening each setting into two neighbouring texts lets one comparison check the directories,
  // their places and their order.
  std::vector<std::string> texts;
  for (const platform::SimulatorDirectorySetting& setting : os.StoredSimulatorDirectories()) {
    texts.push_back(setting.directory);
    texts.push_back(setting.source);
  }
  return texts;
}

TEST(RegistryDirectoryTest, ReadsTheValueUpToItsFirstZeroByteWithoutOverrunning) {
  const std::string longest(259, 'L');  // with its zero byte, exactly the 260 bytes read
  const std::string full(260, 'F');     // 260 bytes without a zero byte
  struct Case {
    const char* what;
    DWORD type;
    std::string bytes;
    std::string expected;  // "": none
  };
  // The explicit lengths keep zero bytes that a plain literal would end at: "C:\Games\Vantra II"
  // has 18 characters, so 19 takes in its zero byte. The long rows straddle the limit: 259 + 1
  // bytes still fit, while 260 characters are refused with or without a zero byte after them. A
  // short value without one, such as the 6 bytes of "D:\Sim", is accepted.
  const std::vector<Case> cases = {
      {"a plain string", REG_SZ, std::string("C:\\Games\\Vantra II\0", 19), "C:\\Games\\Vantra II"},
      {"without its zero byte", REG_SZ, "D:\\Sim", "D:\\Sim"},
      {"of another type, taken as it is", REG_BINARY, std::string("E:\\V2\0junk", 10), "E:\\V2"},
      {"an expandable string, not expanded", REG_EXPAND_SZ, std::string("%SystemDrive%\\V2\0", 17),
       "%SystemDrive%\\V2"},
      {"empty", REG_SZ, std::string("\0", 1), ""},
      {"259 characters and a zero byte", REG_SZ, longest + '\0', longest},
      {"260 characters without a zero byte: too long", REG_SZ, full, ""},
      {"260 characters and a zero byte: too long", REG_SZ, full + '\0', ""},
      {"4000 characters: too long", REG_SZ, std::string(4000, 'X') + '\0', ""},
  };
  platform::Win32Platform os;
  for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    // The view not under test is emptied for the whole round; a value left there would add a
    // second pair to the result.
    ScopedRegistryValue other(kKey, kValue, view == KEY_WOW64_32KEY ? KEY_WOW64_64KEY : KEY_WOW64_32KEY);
    other.Remove();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (view == KEY_WOW64_32KEY ? ", 32-bit view" : ", 64-bit view"));
      // Scoped to one case, so the view gets its earlier value back before the next case sets its
      // own.
      ScopedRegistryValue value(kKey, kValue, view);
      value.SetBytes(c.type, c.bytes.data(), c.bytes.size());
      // A refused or empty value must give no entry at all, not an entry with an empty directory.
      const std::vector<std::string> expected =
          c.expected.empty() ? std::vector<std::string>{}
                             : std::vector<std::string>{c.expected, view == KEY_WOW64_32KEY ? k32BitPlace : k64BitPlace};
      EXPECT_EQ(Stored(os), expected);
    }
  }
}

TEST(RegistryDirectoryTest, TheThirtyTwoBitViewComesFirst) {
  // Both values are saved before either is changed, so a failing check still leaves the registry
  // as it was.
  ScopedRegistryValue value32(kKey, kValue, KEY_WOW64_32KEY);
  ScopedRegistryValue value64(kKey, kValue, KEY_WOW64_64KEY);
  // One object answers before and after the values change, so an answer remembered from the first
  // call would fail the later checks.
  platform::Win32Platform os;
  value32.Remove();
  value64.Remove();
  EXPECT_EQ(Stored(os), std::vector<std::string>{});
  value32.SetText("C:\\Installed By The Simulator");
  value64.SetText("D:\\Chosen Before");
  EXPECT_EQ(Stored(os), (std::vector<std::string>{"C:\\Installed By The Simulator", k32BitPlace, "D:\\Chosen Before",
                                                  k64BitPlace}));
  // With the first value gone, the 64-bit one moves up to be the only entry.
  value32.Remove();
  EXPECT_EQ(Stored(os), (std::vector<std::string>{"D:\\Chosen Before", k64BitPlace}));
}

TEST(RegistryDirectoryTest, StoresAStringWithItsZeroByteInTheThirtyTwoBitView) {
  ScopedRegistryValue value32(kKey, kValue, KEY_WOW64_32KEY);
  ScopedRegistryValue value64(kKey, kValue, KEY_WOW64_64KEY);
  value32.Remove();
  // An older value in the other view shows whether storing touches it.
  value64.SetText("D:\\Old");
  platform::Win32Platform os;
  EXPECT_EQ(os.SimulatorDirectoryStore(), k32BitPlace);
  const std::string chosen = "C:\\Program Files\\Quorvane\\Vantra II";
  ASSERT_EQ(os.StoreSimulatorDirectory(chosen), platform::kOk);
  DWORD type = 0;
  // The raw bytes are checked because Stored() could not show a missing zero byte: the reader
  // accepts a string without one.
  const std::vector<BYTE> bytes = StoredBytes(KEY_WOW64_32KEY, type);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), chosen + '\0');
  const std::vector<BYTE> untouched = StoredBytes(KEY_WOW64_64KEY, type);
  EXPECT_EQ(std::string(untouched.begin(), untouched.end()), std::string("D:\\Old") + '\0');
  // The new choice comes before the old 64-bit value, so a caller that takes the first entry gets
  // it.
  EXPECT_EQ(Stored(os), (std::vector<std::string>{chosen, k32BitPlace, "D:\\Old", k64BitPlace}));

  // A later choice replaces it.
  ASSERT_EQ(os.StoreSimulatorDirectory("D:\\V2"), platform::kOk);
  // The front text is the directory of the first pair, here the one from the 32-bit view.
  EXPECT_EQ(Stored(os).front(), "D:\\V2");
}

}  // namespace
