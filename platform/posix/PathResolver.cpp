#include "platform/posix/PathResolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

namespace platform {
namespace {

bool EntryExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualIgnoringAsciiCase(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (AsciiUpper(left[i]) != AsciiUpper(right[i])) return false;
  }
  return true;
}

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

// Returns the lexically first entry of `directory` that equals `name` ignoring case; "" when
// none does or the directory cannot be read.
std::string FindCaseVariant(const std::string& directory, std::string_view name) {
  const std::unique_ptr<DIR, DirectoryCloser> stream(::opendir(directory.c_str()));
  if (!stream) return {};
  std::string best;
  while (const dirent* entry = ::readdir(stream.get())) {
    const std::string_view candidate(entry->d_name);
    if (EqualIgnoringAsciiCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  return best;
}

std::string Join(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "/" + std::string.
  std::string joined = directory == "/" ? std::string() : directory;
  joined += '/';
  joined += name;
  return joined;
}

}  // namespace

std::string PathResolver::Resolve(std::string_view path) const {
  std::string posix(path);
  for (char& c : posix) {
    if (c == '\\') c = '/';
  }
  // The usual case costs one lstat: the path exists as given, so every component matches exactly.
  if (posix.empty() || EntryExists(posix)) return posix;

  std::vector<std::string_view> components;
  for (std::size_t start = 0; start < posix.size();) {
    std::size_t end = posix.find('/', start);
    if (end == std::string::npos) end = posix.size();
    if (end > start) components.push_back(std::string_view(posix).substr(start, end - start));
    start = end + 1;
  }
  if (components.empty()) return posix;
  const std::string root = posix.front() == '/' ? "/" : "";
  // The longest leading part that exists as given matches exactly, component by component, so
  // the search begins after it: most often the parent of a name about to be created, found by
  // one more lstat instead of one for each folder above it.
  std::size_t matched = components.size() - 1;  // the whole path does not exist
  std::string resolved;
  for (;; --matched) {
    resolved = root;
    for (std::size_t i = 0; i < matched; ++i) resolved = Join(resolved, components[i]);
    if (matched == 0 || EntryExists(resolved)) break;
  }

  bool searching = true;  // false once a component exists in no case: nothing below it can exist
  for (std::size_t i = matched; i < components.size(); ++i) {
    std::string candidate = Join(resolved, components[i]);
    if (searching && !EntryExists(candidate)) {
      const std::string variant = FindCaseVariant(resolved.empty() ? "." : resolved, components[i]);
      if (variant.empty()) {
        searching = false;
      } else {
        candidate = Join(resolved, variant);
      }
    }
    resolved = std::move(candidate);
  }
  // "dir/" asks for a directory; keep the slash so that the system checks that too.
  if (posix.back() == '/' && !resolved.empty() && resolved.back() != '/') resolved += '/';
  return resolved;
}

std::string PathResolver::ParentOf(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace platform
