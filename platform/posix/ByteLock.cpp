#include "platform/posix/ByteLock.h"

#include <fcntl.h>

#include <cerrno>

namespace platform {
namespace {

// Returns 0 or the errno of fcntl `command`, retried when a signal interrupts the wait.
int Lock(int descriptor, int command, struct flock& range) {
  while (::fcntl(descriptor, command, &range) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

int LockByte(int descriptor, off_t offset, bool exclusive, bool wait) {
  struct flock range {};
  range.l_type = exclusive ? F_WRLCK : F_RDLCK;
  range.l_whence = SEEK_SET;
  range.l_start = offset;
  range.l_len = 1;
#ifdef F_OFD_SETLKW
  // Locks of the open file description: two descriptors of one process exclude each other,
  // and closing another descriptor of the same file does not drop the lock.
  const int error = Lock(descriptor, wait ? F_OFD_SETLKW : F_OFD_SETLK, range);
  if (error != EINVAL) return error;
  range.l_pid = 0;  // a kernel without them: the process's own locks
#endif
  return Lock(descriptor, wait ? F_SETLKW : F_SETLK, range);
}

}  // namespace platform
