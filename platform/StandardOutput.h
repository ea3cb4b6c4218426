#pragma once

#include <cstddef>
#include <span>

#include "platform/Platform.h"

namespace platform {

// Writes every byte of `bytes` to standard output exactly as given (no line-end translation),
// after whatever the C library's buffer holds. Returns the system's code; never raises.
[[nodiscard]] Status WriteStandardOutput(std::span<const std::byte> bytes);

}  // namespace platform
