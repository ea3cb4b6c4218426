#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace platform {

// Returns `bytes` of zeroed memory straight from the system, in huge pages where the system
// offers them; null when it has none to give. Filling fresh memory page by page costs a
// fault per 4 KB, which in a world-sized run cost more than the work done in it; a huge page
// takes one fault per 2 MB. A large block may come with its pages already brought in.
void* AllocatePages(std::size_t bytes);
// Gives back a block from AllocatePages; `bytes` is the size it was asked for.
void FreePages(void* block, std::size_t bytes);

// Blocks of at least kMinimumBytes come from AllocatePages, smaller ones from the heap: an
// allocator for the containers that hold a whole database's records, keys or sort order.
template <class T>
class PageAllocator {
 public:
  using value_type = T;
  static constexpr std::size_t kMinimumBytes = std::size_t{256} << 10;

  PageAllocator() = default;
  template <class U>
  PageAllocator(const PageAllocator<U>& /*other*/) noexcept {}

  T* allocate(std::size_t count) {
    if (count > std::allocator_traits<std::allocator<T>>::max_size(std::allocator<T>()))
      throw std::bad_array_new_length();
    if (count * sizeof(T) < kMinimumBytes) return std::allocator<T>().allocate(count);
    void* const block = AllocatePages(count * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t count) noexcept {
    if (count * sizeof(T) < kMinimumBytes) {
      std::allocator<T>().deallocate(block, count);
    } else {
      FreePages(block, count * sizeof(T));
    }
  }

  template <class U>
  bool operator==(const PageAllocator<U>& /*other*/) const noexcept {
    return true;
  }
};

template <class T>
using PageVector = std::vector<T, PageAllocator<T>>;

}  // namespace platform
