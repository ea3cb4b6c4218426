#include "platform/ReleaseReadPages.h"

#include "platform/win32/WindowsHeaders.h"

namespace platform {

void ReleaseReadPages(std::span<const std::byte> bytes) {
  if (bytes.empty()) return;
  // Unlocking pages that are not locked takes them out of the working set; it then reports
  // that they were not locked, which is no failure here.
  ::VirtualUnlock(const_cast<std::byte*>(bytes.data()), bytes.size());
}

}  // namespace platform
