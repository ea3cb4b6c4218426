#pragma once

// Windows only: a registry value changed for a test and put back as it was.
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/WindowsHeaders.h"

// Holds one value of a key under HKEY_LOCAL_MACHINE, in one view of the registry (`view`:
// KEY_WOW64_32KEY or KEY_WOW64_64KEY), and restores its old state (its type and bytes, or its
// absence, and the key's absence) when it goes, so a test leaves the machine's registry as it
// found it. Failures to change the value fail nothing here: the test's own checks then fail.
class ScopedRegistryValue {
 public:
  ScopedRegistryValue(std::string key, std::string value, REGSAM view)
      : key_(std::move(key)), value_(std::move(value)), view_(view) {
    HKEY handle = nullptr;
    keyExisted_ = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_.c_str(), 0, KEY_READ | view_, &handle) == ERROR_SUCCESS;
    if (!keyExisted_) return;
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExA(handle, value_.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
      std::vector<BYTE> bytes(size);
      if (::RegQueryValueExA(handle, value_.c_str(), nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS) {
        bytes.resize(size);
        saved_ = Saved{type, std::move(bytes)};
      }
    }
    ::RegCloseKey(handle);
  }
  ~ScopedRegistryValue() {
    if (saved_) {
      SetBytes(saved_->type, saved_->bytes.data(), saved_->bytes.size());
    } else {
      Remove();
      if (!keyExisted_) ::RegDeleteKeyExA(HKEY_LOCAL_MACHINE, key_.c_str(), view_, 0);
    }
  }
  ScopedRegistryValue(const ScopedRegistryValue&) = delete;
  ScopedRegistryValue& operator=(const ScopedRegistryValue&) = delete;

  // Sets the value to `text` as REG_SZ with its terminating zero.
  void SetText(const std::string& text) { SetBytes(REG_SZ, text.c_str(), text.size() + 1); }
  // Sets the value to exactly these bytes, of type `type`.
  void SetBytes(DWORD type, const void* bytes, std::size_t size) {
    HKEY handle = nullptr;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_.c_str(), 0, nullptr, 0, KEY_WRITE | view_, nullptr, &handle,
                          nullptr) != ERROR_SUCCESS)
      return;
    ::RegSetValueExA(handle, value_.c_str(), 0, type, static_cast<const BYTE*>(bytes),
                     static_cast<DWORD>(size));
    ::RegCloseKey(handle);
  }
  // Removes the value, keeping the key.
  void Remove() {
    HKEY handle = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_.c_str(), 0, KEY_WRITE | view_, &handle) != ERROR_SUCCESS) return;
    ::RegDeleteValueA(handle, value_.c_str());
    ::RegCloseKey(handle);
  }

 private:
  struct Saved {
    DWORD type;
    std::vector<BYTE> bytes;
  };
  std::string key_;
  std::string value_;
  REGSAM view_;
  bool keyExisted_ = false;
  std::optional<Saved> saved_;
};
