#pragma once

#include <cstddef>
#include <span>

namespace platform {

// Lets the pages of `bytes`, part of a file's read-only view (MapReadOnly), leave this
// process's memory now that it is done reading them: a view stays mapped as long as its
// archive is open, and every page read once would otherwise stay counted against the process
// until then. A later read brings the pages back from the file. Never pass other memory: its
// content would be lost. Only a hint; it reports nothing.
void ReleaseReadPages(std::span<const std::byte> bytes);

}  // namespace platform
