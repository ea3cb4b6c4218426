#include "platform/AbsolutePath.h"

#include "platform/win32/WindowsHeaders.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool IsAbsolutePath(std::string_view path) {
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2])) return true;
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return {};
  std::string absolute(MAX_PATH, '\0');
  for (;;) {
    // The length without the zero byte when the buffer was large enough, else the size needed.
    const DWORD length = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(absolute.size()), absolute.data(), nullptr);
    if (length == 0) return path;
    if (length < absolute.size()) {
      absolute.resize(length);
      return absolute;
    }
    absolute.resize(length);
  }
}

}  // namespace platform
