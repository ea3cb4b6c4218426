#pragma once

#include <sys/types.h>

namespace platform {

// Locks the byte at `offset` of open file `descriptor`, exclusive (the descriptor open for
// writing) or shared, waiting for a conflicting holder with `wait`. Returns 0, or the errno:
// EAGAIN or EACCES when another holds it in conflict and `wait` is false.
int LockByte(int descriptor, off_t offset, bool exclusive, bool wait);

}  // namespace platform
