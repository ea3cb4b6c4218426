#include "platform/AbsolutePath.h"

#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

std::string CurrentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

bool IsAbsolutePath(std::string_view path) { return path.starts_with('/'); }

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return {};
  std::string absolute;
  if (!IsAbsolutePath(path)) {
    absolute = CurrentDirectory();
    // Without a current directory (it was removed) the name can only stay relative.
    if (absolute.empty()) absolute.assign(1, '.');
    if (absolute == "/") absolute.clear();  // each component below brings its own '/'
  }
  // "." components change nothing, whatever links lie on the way; ".." would, so it stays.
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view component = std::string_view(path).substr(start, end - start);
    if (!component.empty() && component != ".") {
      absolute += '/';
      absolute += component;
    }
    start = end + 1;
  }
  if (absolute.empty()) absolute.assign(1, '/');
  return absolute;
}

}  // namespace platform
