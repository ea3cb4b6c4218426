#include "platform/FreedMemory.h"

namespace platform {

// The Windows heap keeps freed blocks for reuse by itself; there is nothing to ask.
void KeepFreedMemoryForReuse() {}

}  // namespace platform
