#include "platform/FreedMemory.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

void KeepFreedMemoryForReuse() {
#ifdef __GLIBC__
  // Large blocks come from the heap rather than from mappings of their own, which are
  // unmapped when freed; and the heap is never trimmed.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

}  // namespace platform
