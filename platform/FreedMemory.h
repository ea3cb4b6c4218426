#pragma once

namespace platform {

// Asks the C runtime to keep the memory this process frees for its own later allocations,
// instead of handing it back to the system. Blocks that PageAllocator leaves to the heap (a small
// database's records, output chunks, keys of short lists) then reuse the previous database's
// heap instead of faulting in fresh pages. Call once, at the start.
void KeepFreedMemoryForReuse();

}  // namespace platform
