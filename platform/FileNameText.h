#pragma once

#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace platform {

// Converts `text`, UTF-16, into the system's own 8-bit encoding of file names, in which the
// file calls take them: the ANSI code page on Windows, UTF-8 elsewhere. Returns
// kErrorNoUnicodeTranslation when a character has no place in it, or is half of a surrogate
// pair; `narrow` is then unspecified.
[[nodiscard]] Status NarrowFileNameText(std::u16string_view text, std::string& narrow);

}  // namespace platform
