#include "platform/FileAssociation.h"

#include <unistd.h>

#include <climits>

namespace platform {

std::string ProgramBesideThisOne(std::string_view name) {
  char path[PATH_MAX] = {};
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string self(path, length > 0 ? static_cast<std::size_t>(length) : 0);
  return self.substr(0, self.find_last_of('/') + 1) + std::string(name);
}

// Desktops keep file types in several ways of their own; the tool leaves them to the user.
Status RegisterFileType(const FileType&) { return kErrorNotSupported; }

Status UnregisterFileType(const FileType&) { return kErrorNotSupported; }

}  // namespace platform
