#include "platform/ExitStatus.h"

namespace platform {

// A POSIX exit status has 8 bits: truncating would turn 0x30001 into 1 (the usage status), or
// a failure into 0. Small codes pass as they are; every larger one becomes 255.
int ExitStatusForError(std::uint32_t code) {
  if (code >= 2 && code <= 254) return static_cast<int>(code);
  return 255;
}

}  // namespace platform
