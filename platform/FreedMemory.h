#pragma once

namespace platform {

// Asks the C runtime to keep the memory this process frees for its own later allocations,
// instead of handing it back to the system. A run's buffers for each database are about the
// size of the previous database's; reusing them spares the page faults of fresh memory, which
// cost more than anything else in a world-sized run. Call once, at the start.
void KeepFreedMemoryForReuse();

}  // namespace platform
