// The simulator directory in the registry, read and written for real: the value "PATH" under
// HKEY_LOCAL_MACHINE\SOFTWARE\Quorvane\Vantra II, set here as the simulator's installer or a
// user's tool might have left it. Each test puts the value back as it found it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/Win32Platform.h"
#include "tests/support/ScopedRegistryValue.h"

namespace {

constexpr const char* kKey = "SOFTWARE\\Quorvane\\Vantra II";
constexpr const char* kValue = "PATH";

// Returns the value's type and bytes as stored; an empty list when it cannot be read.
std::vector<BYTE> StoredBytes(DWORD& type) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  DWORD size = 0;
  std::vector<BYTE> bytes;
  if (::RegQueryValueExA(key, kValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    bytes.resize(size);
    if (::RegQueryValueExA(key, kValue, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS) bytes.clear();
    bytes.resize(size);
  }
  ::RegCloseKey(key);
  return bytes;
}

TEST(RegistryDirectoryTest, ReadsTheValueUpToItsFirstZeroByteWithoutOverrunning) {
  const std::string longest(259, 'L');  // with its zero byte, exactly the 260 bytes read
  const std::string full(260, 'F');     // 260 bytes without a zero byte
  struct Case {
    const char* what;
    DWORD type;
    std::string bytes;
    std::string expected;
  };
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedRegistryValue value(kKey, kValue);
    value.SetBytes(c.type, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(os.StoredSimulatorDirectory(), c.expected);
  }
}

TEST(RegistryDirectoryTest, AMissingValueGivesNoDirectory) {
  ScopedRegistryValue value(kKey, kValue);
  value.Remove();
  EXPECT_EQ(platform::Win32Platform().StoredSimulatorDirectory(), "");
}

TEST(RegistryDirectoryTest, StoresAStringWithItsZeroByteThatTheNextRunReads) {
  ScopedRegistryValue value(kKey, kValue);
  value.Remove();
  platform::Win32Platform os;
  const std::string chosen = "C:\\Program Files\\Quorvane\\Vantra II";
  ASSERT_EQ(os.StoreSimulatorDirectory(chosen), platform::kOk);
  DWORD type = 0;
  const std::vector<BYTE> bytes = StoredBytes(type);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), chosen + '\0');
  EXPECT_EQ(os.StoredSimulatorDirectory(), chosen);

  // A later choice replaces it.
  ASSERT_EQ(os.StoreSimulatorDirectory("D:\\V2"), platform::kOk);
  EXPECT_EQ(os.StoredSimulatorDirectory(), "D:\\V2");
}

}  // namespace
