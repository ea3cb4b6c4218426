/*
 * Turns an errno value into the Windows number that callers compare against, through one switch.
 * Only ENOENT looks at the disk, to ask whether the parent directory exists; the other values map
 * by number alone.
 */
#include "platform/posix/ErrnoStatus.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/posix/PathResolver.h"

namespace platform {
namespace {

// Follows links, so a link to a directory counts; a stat that fails for whatever reason counts as
// no directory.
bool IsExistingDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

Status StatusFromErrno(int error, std::string_view path) {
  switch (error) {
    // For "/a/b.txt" the directory tested is "/a"; for a bare name it is ".".
    case ENOENT:
      // Windows tells a missing file from a missing directory on the way to it; POSIX does not.
      return IsExistingDirectory(PathResolver::ParentOf(path)) ? kErrorFileNotFound : kErrorPathNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kErrorAccessDenied;
    case EEXIST:
      return kErrorAlreadyExists;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case ENOMEM:
      return kErrorNotEnoughMemory;
    case EINVAL:
      return kErrorInvalidParameter;
    case ENOSPC:
    case EDQUOT:
      return kErrorDiskFull;
    case EROFS:
      return kErrorWriteProtect;
    case EBUSY:
    case ETXTBSY:
      return kErrorSharingViolation;
    case ENAMETOOLONG:
      return kErrorFilenameTooLong;
    case EFBIG:
      return kErrorFileTooLarge;
    case EXDEV:
      return kErrorNotSameDevice;
    case EIO:
      return kErrorIoDevice;
    default:
      return kErrorGeneralFailure;
  }
}

}  // namespace platform
