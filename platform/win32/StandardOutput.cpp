#include "platform/StandardOutput.h"

#include <array>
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

// The C library's own text mode would hand a console a kilobyte at a time; a few large writes
// are many times faster there. A buffer of its own, so that the sink can write out what it
// holds even while the program ends for want of memory.
Status WriteStandardOutputText(std::string_view text) {
  std::array<char, 32768> lines;
  std::size_t used = 0;
  for (const char c : text) {
    if (used + 2 > lines.size()) {
      if (const Status status = WriteStandardOutput(std::as_bytes(std::span(lines.data(), used))); status != kOk)
        return status;
      used = 0;
    }
    if (c == '\n') lines[used++] = '\r';
    lines[used++] = c;
  }
  return WriteStandardOutput(std::as_bytes(std::span(lines.data(), used)));
}

}  // namespace platform
