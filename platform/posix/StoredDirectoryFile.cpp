#include "platform/posix/StoredDirectoryFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string_view>
#include <vector>

#include "platform/posix/DiskWrites.h"
#include "platform/posix/ErrnoStatus.h"
#include "platform/posix/PathResolver.h"

namespace platform {
namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string HomeDirectory() {
  if (std::string home = EnvironmentValue("HOME"); !home.empty()) return home;
  // A service or a cron job may run without HOME; the password database still knows it.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return {};
  }
  return found->pw_dir;
}

// Creates `directory` and every missing folder above it, private to the user as
// configuration folders are meant to be.
Status MakeDirectories(const std::string& directory) {
  std::size_t end = directory.find('/', 1);
  for (;;) {
    const std::string prefix = directory.substr(0, end);
    struct stat info {};
    // Folders that exist are left alone: above the home directory mkdir may not even be allowed.
    const bool exists = ::stat(prefix.c_str(), &info) == 0;
    if (!exists && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
      return StatusFromErrno(errno, prefix);
    if (end == std::string::npos) return kOk;
    end = directory.find('/', end + 1);
  }
}

// Writes, flushes and closes the temporary file; closes it in every case.
Status FillTemporary(int descriptor, std::string_view text, const std::string& path) {
  Status status = WriteFully(descriptor, std::as_bytes(std::span(text)));
  if (status == kOk && ::fsync(descriptor) != 0) status = StatusFromErrno(errno, path);
  if (::close(descriptor) != 0 && status == kOk) status = StatusFromErrno(errno, path);
  return status;
}

}  // namespace

std::string StoredDirectoryPath() {
  std::string base = EnvironmentValue("XDG_CONFIG_HOME");
  if (base.empty()) {
    const std::string home = HomeDirectory();
    if (home.empty()) return {};
    base = home + "/.config";
  }
  return base + "/kalvoreth/vantra2-path";
}

std::string ReadStoredDirectory() {
  const std::string path = StoredDirectoryPath();
  if (path.empty()) return {};
  std::ifstream file(path);
  std::string line;
  if (!std::getline(file, line)) return {};
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

Status WriteStoredDirectory(const std::string& directory) {
  // The file holds one line, so a name with a line break in it could not be read back.
  if (directory.empty() || directory.find('\n') != std::string::npos) return kErrorInvalidParameter;
  const std::string path = StoredDirectoryPath();
  if (path.empty()) return kErrorPathNotFound;
  const std::string folder = PathResolver::ParentOf(path);
  if (const Status status = MakeDirectories(folder); status != kOk) return status;

  std::string temporary = path + ".XXXXXX";
  const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) return StatusFromErrno(errno, path);
  const std::string content = directory + "\n";
  Status status = FillTemporary(descriptor, content, path);
  if (status == kOk && ::rename(temporary.c_str(), path.c_str()) != 0) status = StatusFromErrno(errno, path);
  if (status != kOk) {
    ::unlink(temporary.c_str());
    return status;
  }
  // The rename is durable only once the folder holding it is on disk too.
  return SyncDirectory(folder);
}

}  // namespace platform
