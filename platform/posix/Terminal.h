#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The user's terminal, opened by path (normally "/dev/tty") for one exchange and closed on
// destruction. Never standard input: a run fed from a pipe or a file must not wait on it.
// When the path cannot be opened or is no terminal, IsOpen() is false and nothing is read
// or written.
class Terminal {
 public:
  explicit Terminal(const std::string& path);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool IsOpen() const { return descriptor_ >= 0; }

  // Writes `text` to the terminal; a failed write is ignored, as console output is.
  void Write(std::string_view text);
  // Reads one line as the user typed it, without its line end; nullopt at end of input or
  // when the terminal cannot be read.
  std::optional<std::string> ReadLine();
  // Waits for one key press, with echo and line editing off, and restores the terminal's
  // settings before returning. The rest of a key that sends several bytes is discarded.
  void ReadKeyWithoutEcho();

 private:
  int descriptor_ = -1;  // -1 while no terminal is open
};

}  // namespace platform
