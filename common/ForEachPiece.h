#pragma once

#include <cstddef>
#include <functional>

// Calls `work(begin, end)` for consecutive pieces that together cover [0, count), on threads
// of their own and the calling thread, and returns once every piece is done. `work` must be
// safe to call at once for different pieces. A piece is at least `smallest` long, so a count
// below twice that is one call on the calling thread. A piece that raises stops only itself:
// once all are done, what the first piece that raised raised is raised again, so that a piece
// working through its range in order raises what one pass over [0, count) would.
void ForEachPiece(std::size_t count, std::size_t smallest, const std::function<void(std::size_t begin, std::size_t end)>& work);
