/*
 * Faults the pages under a byte range in ahead of use, where the system defines
 * MADV_POPULATE_READ.
 */
#include "platform/ReadAhead.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

void ReadAhead(std::span<const std::byte> bytes) {
#ifdef MADV_POPULATE_READ
  if (bytes.empty()) return;
  // madvise takes whole pages.
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // Rounded down because madvise refuses an unaligned start: with 4096-byte pages, 10000 becomes
  // 8192.
  const auto start = reinterpret_cast<std::uintptr_t>(bytes.data()) / page * page;
  const auto end = reinterpret_cast<std::uintptr_t>(bytes.data() + bytes.size());
  ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_READ);
#else
  static_cast<void>(bytes);
#endif
}

}  // namespace platform
