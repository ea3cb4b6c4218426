#include "platform/Pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <system_error>
#include <thread>

namespace platform {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// From this size on, a block's pages are brought in by two threads at once.
constexpr std::size_t kPopulatedInParallel = std::size_t{8} << 20;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

// Brings in the pages of a whole-huge-page block, half on another thread: a large block is
// filled as soon as it is had, and the system clears its pages on first touch, which the other
// half of the block need not wait for. Only a hint: pages not brought in come on first touch.
void Populate(void* block, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
  const std::size_t half = RoundUp(size / 2, kHugePage);
  std::byte* const second = static_cast<std::byte*>(block) + half;
  try {
    std::thread other([second, rest = size - half] { ::madvise(second, rest, MADV_POPULATE_WRITE); });
    ::madvise(block, half, MADV_POPULATE_WRITE);
    other.join();
  } catch (const std::system_error&) {
    // No thread to be had: the pages come as the block is filled.
  }
#else
  (void)block;
  (void)size;
#endif
}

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
  if (size >= kPopulatedInParallel) Populate(block, size);
  return block;
}

void FreePages(void* block, std::size_t bytes) { ::munmap(block, RoundUp(bytes, kHugePage)); }

}  // namespace platform
