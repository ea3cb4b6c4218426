#include "platform/posix/Terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Reads one byte, retrying when a signal interrupts; false at end of input or on an error.
bool ReadByte(int descriptor, char& byte) {
  for (;;) {
    const ssize_t count = ::read(descriptor, &byte, 1);
    if (count == 1) return true;
    if (count < 0 && errno == EINTR) continue;
    return false;
  }
}

}  // namespace

Terminal::Terminal(const std::string& path) {
  // O_NOCTTY: asking the user must never make this terminal the process's controlling one.
  const int descriptor = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return;
  if (::isatty(descriptor) == 0) {
    ::close(descriptor);
    return;
  }
  descriptor_ = descriptor;
}

Terminal::~Terminal() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void Terminal::Write(std::string_view text) {
  while (descriptor_ >= 0 && !text.empty()) {
    const ssize_t count = ::write(descriptor_, text.data(), text.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(count));
  }
}

std::optional<std::string> Terminal::ReadLine() {
  if (descriptor_ < 0) return std::nullopt;
  std::string line;
  char byte = 0;
  for (;;) {
    if (!ReadByte(descriptor_, byte)) {
      // End of input after some text still ends that line; with nothing typed it ends the input.
      if (line.empty()) return std::nullopt;
      break;
    }
    if (byte == '\n') break;
    line += byte;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void Terminal::ReadKeyWithoutEcho() {
  if (descriptor_ < 0) return;
  termios saved{};
  if (::tcgetattr(descriptor_, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(descriptor_, TCSANOW, &raw) != 0) return;
  char key = 0;
  ReadByte(descriptor_, key);
  // An arrow or function key arrives as several bytes at once; left behind, they would land
  // on the shell's command line after the run.
  ::tcflush(descriptor_, TCIFLUSH);
  ::tcsetattr(descriptor_, TCSANOW, &saved);
}

}  // namespace platform
