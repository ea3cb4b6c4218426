/*
 * Writes bytes or text to the standard output descriptor, bypassing stdio.
 */
#include "platform/StandardOutput.h"

#include <unistd.h>

#include <cstdio>

#include "platform/posix/DiskWrites.h"

namespace platform {

Status WriteStandardOutput(std::span<const std::byte> bytes) {
  // Text still buffered in stdout would otherwise come out after these bytes.
  std::fflush(stdout);
  return WriteFully(STDOUT_FILENO, bytes);
}

Status WriteStandardOutputText(std::string_view text) { return WriteStandardOutput(std::as_bytes(std::span(text))); }

}  // namespace platform
