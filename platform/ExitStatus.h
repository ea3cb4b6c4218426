#pragma once

#include <cstdint>

namespace platform {

// Returns the process exit status that reports an error with `code`. Never 0 or 1, which
// stand for success and for the usage text.
int ExitStatusForError(std::uint32_t code);

}  // namespace platform
