#include "platform/ReleaseReadPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

void ReleaseReadPages(std::span<const std::byte> bytes) {
  if (bytes.empty()) return;
  // Only the whole pages inside `bytes`: a page shared with a neighbour stays. In a read-only
  // view of a file no page holds anything the file lacks, so dropping one loses nothing.
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = (reinterpret_cast<std::uintptr_t>(bytes.data()) + page - 1) / page * page;
  const auto end = reinterpret_cast<std::uintptr_t>(bytes.data() + bytes.size()) / page * page;
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

}  // namespace platform
