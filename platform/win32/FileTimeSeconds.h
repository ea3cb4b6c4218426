#pragma once

#include <cstdint>

#include "platform/win32/WindowsHeaders.h"

namespace platform {

// Returns the seconds since 1970-01-01 00:00:00 that `fileTime` (100-nanosecond intervals
// since 1601-01-01, as a FILETIME counts) stands for, truncated toward zero; only the low 32
// bits are kept, as the file formats hold them. A local file time gives local seconds.
std::int32_t SecondsSince1970(std::uint64_t fileTime);
// Returns the same seconds as SecondsSince1970, all 64 bits of them.
std::int64_t WholeSecondsSince1970(std::uint64_t fileTime);
// Returns the FILETIME count of `seconds` since 1970-01-01 00:00:00.
std::uint64_t FileTimeOf(std::int64_t seconds);

// Returns the local wall-clock time of the last write to the open file `file`, in seconds
// since 1970; 0 when the system cannot tell it.
std::int32_t LocalLastWriteSeconds(HANDLE file);

}  // namespace platform
