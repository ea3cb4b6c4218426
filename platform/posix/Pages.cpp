#include "platform/Pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

void* AllocatePages(std::size_t bytes) {
  // Whole huge pages on a huge-page boundary: a mapping is given one only where it covers it.
  const std::size_t size = RoundUp(bytes, kHugePage);
  if (size < bytes || size + kHugePage < size) return nullptr;
  void* const reserved =
      ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (reserved == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(reserved);
  const std::uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) ::munmap(reserved, aligned - start);
  if (const std::size_t tail = start + kHugePage - aligned; tail > 0)
    ::munmap(reinterpret_cast<void*>(aligned + size), tail);
  void* const block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  ::madvise(block, size, MADV_HUGEPAGE);  // a hint: without it the block is still whole
#endif
  return block;
}

void FreePages(void* block, std::size_t bytes) { ::munmap(block, RoundUp(bytes, kHugePage)); }

}  // namespace platform
