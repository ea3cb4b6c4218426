#include "platform/win32/RegistryDirectory.h"

#include <algorithm>

#include "platform/win32/WindowsHeaders.h"

namespace platform {
namespace {

// Owns an open registry key.
class ScopedKey {
 public:
  ScopedKey() = default;
  ~ScopedKey() {
    if (key_ != nullptr) ::RegCloseKey(key_);
  }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;

  HKEY* Receive() { return &key_; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

REGSAM ViewFlag(RegistryView view) { return view == RegistryView::k32Bit ? KEY_WOW64_32KEY : KEY_WOW64_64KEY; }

}  // namespace

std::string ReadRegistryDirectory(RegistryView view) {
  ScopedKey key;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSimulatorRegistryKey, 0, KEY_READ | ViewFlag(view), key.Receive()) !=
      ERROR_SUCCESS)
    return {};
  char buffer[kSimulatorRegistryCapacity] = {};
  DWORD size = sizeof buffer;
  // ERROR_MORE_DATA for a longer value: the buffer then holds nothing to rely on.
  if (::RegQueryValueExA(key.Get(), kSimulatorRegistryValue, nullptr, nullptr,
                         reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return {};
  // A value stored without its terminating zero ends where its data ends; one that fills the
  // whole buffer has no room left for the zero that every path passed on needs.
  const char* const begin = buffer;
  const char* const end = begin + std::min<DWORD>(size, sizeof buffer);
  const char* const zero = std::find(begin, end, '\0');
  if (zero == begin + sizeof buffer) return {};
  return std::string(begin, zero);
}

Status WriteRegistryDirectory(const std::string& directory, RegistryView view) {
  // The length goes to the system as a 32-bit count.
  if (directory.size() >= MAXDWORD) return kErrorFilenameTooLong;
  ScopedKey key;
  const LSTATUS opened = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSimulatorRegistryKey, 0, nullptr, 0,
                                           KEY_READ | KEY_WRITE | ViewFlag(view), nullptr, key.Receive(), nullptr);
  if (opened != ERROR_SUCCESS) return static_cast<Status>(opened);
  return static_cast<Status>(::RegSetValueExA(key.Get(), kSimulatorRegistryValue, 0, REG_SZ,
                                              reinterpret_cast<const BYTE*>(directory.c_str()),
                                              static_cast<DWORD>(directory.size() + 1)));
}

std::string RegistryDirectoryPlace(RegistryView view) {
  const std::string key = view == RegistryView::k32Bit ? "SOFTWARE\\WOW6432Node\\Quorvane\\Vantra II"
                                                        : kSimulatorRegistryKey;
  return std::string("the registry value ") + kSimulatorRegistryValue + " of HKEY_LOCAL_MACHINE\\" + key;
}

}  // namespace platform
