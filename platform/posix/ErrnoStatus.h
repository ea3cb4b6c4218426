#pragma once

#include <string_view>

#include "platform/Platform.h"

namespace platform {

// Returns the Windows error number for the `errno` value `error` of a call on `path` (a POSIX
// path). ENOENT gives kErrorPathNotFound when the directory that would hold `path` is missing,
// kErrorFileNotFound otherwise; errors without a counterpart give kErrorGeneralFailure.
Status StatusFromErrno(int error, std::string_view path);

}  // namespace platform
