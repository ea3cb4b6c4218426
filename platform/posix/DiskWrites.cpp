#include "platform/posix/DiskWrites.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/ErrnoStatus.h"

namespace platform {

Status WriteFully(int descriptor, std::span<const std::byte> bytes) {
  // Linux moves at most about 2 GiB per call; asking for less keeps every count within ssize_t.
  constexpr std::size_t kMostPerCall = std::size_t{1} << 30;
  while (!bytes.empty()) {
    const ssize_t count = ::write(descriptor, bytes.data(), std::min(bytes.size(), kMostPerCall));
    if (count < 0) {
      if (errno == EINTR) continue;
      return StatusFromErrno(errno, {});
    }
    // A write that takes nothing without an error only happens when no room is left.
    if (count == 0) return kErrorDiskFull;
    bytes = bytes.subspan(static_cast<std::size_t>(count));
  }
  return kOk;
}

Status SyncDirectory(const std::string& directory) {
  const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return StatusFromErrno(errno, directory);
  Status status = kOk;
  while (::fsync(descriptor) != 0) {
    if (errno == EINTR) continue;
    // EINVAL: this file system cannot sync a directory; the rename is as durable as it gets.
    if (errno != EINVAL) status = StatusFromErrno(errno, directory);
    break;
  }
  ::close(descriptor);
  return status;
}

}  // namespace platform
