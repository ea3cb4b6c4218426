#include "platform/Pages.h"

#include "platform/win32/WindowsHeaders.h"

namespace platform {

// Large pages need a privilege users do not hold; the system's own pages are zeroed as well.
void* AllocatePages(std::size_t bytes) {
  return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreePages(void* block, std::size_t /*bytes*/) { ::VirtualFree(block, 0, MEM_RELEASE); }

}  // namespace platform
