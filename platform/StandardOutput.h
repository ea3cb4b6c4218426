#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/Platform.h"

namespace platform {

// Writes every byte of `bytes` to standard output exactly as given (no line-end translation),
// after whatever the C library's buffer holds. Returns the system's code; never raises.
[[nodiscard]] Status WriteStandardOutput(std::span<const std::byte> bytes);

// Writes `text` to standard output as the C library writes text there, in as few writes as
// the system allows, after whatever the C library's buffer holds: on Windows each LF becomes
// CR LF, as in the C library's text mode; elsewhere the bytes pass as they are. Returns the
// system's code; never raises.
[[nodiscard]] Status WriteStandardOutputText(std::string_view text);

}  // namespace platform
