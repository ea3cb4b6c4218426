#include "platform/StandardOutput.h"

#include <cstdint>
#include <cstdio>

#include "platform/win32/WindowsHeaders.h"

namespace platform {

// The C library's standard output turns every LF into CR LF in text mode; writing to the
// handle passes the bytes as they are. A WriteHandle holds a file handle on Windows.
Status WriteStandardOutput(std::span<const std::byte> bytes) {
  std::fflush(stdout);
  const auto output = reinterpret_cast<WriteHandle>(::GetStdHandle(STD_OUTPUT_HANDLE));
  return Default().WriteAll(output, bytes);
}

}  // namespace platform
