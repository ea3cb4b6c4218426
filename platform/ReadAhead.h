#pragma once

#include <cstddef>
#include <span>

namespace platform {

// Maps in, in one call, the pages of `bytes` (part of a file's read-only view) that a read
// through all of them is about to touch: a fault for every few pages of a large file costs
// more than the copy that reads them. Only a hint, for bytes read whole right after; it does
// nothing where the system offers no such call, and reports nothing.
void ReadAhead(std::span<const std::byte> bytes);

}  // namespace platform
