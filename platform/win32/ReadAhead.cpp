#include "platform/ReadAhead.h"

namespace platform {

// Windows maps a view's pages in clusters already; there is nothing more to ask.
void ReadAhead(std::span<const std::byte> /*bytes*/) {}

}  // namespace platform
