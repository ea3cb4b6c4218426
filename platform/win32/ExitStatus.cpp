#include "platform/ExitStatus.h"

namespace platform {

// A Windows exit code holds 32 bits, so the error's code is the exit code itself; only 0 and
// 1 are taken, by success and by the usage text.
int ExitStatusForError(std::uint32_t code) {
  if (code <= 1) return 255;
  return static_cast<int>(code);
}

}  // namespace platform
