// Asking for the simulator directory and waiting for a key, through a pseudo-terminal that
// stands for the user's terminal. No test here reads the real terminal, so none can wait on
// a person.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "platform/posix/PosixPlatform.h"
#include "tests/platform/posix/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPatienceMilliseconds = 5000;  // only ever reached when the code under test is wrong

// A pseudo-terminal: the code under test opens its slave side by path, the test plays the
// user on the master side.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    path_ = ::ttyname(slave_);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PseudoTerminal() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& Path() const { return path_; }

  // Sends `keys` as if typed.
  void Type(std::string_view keys) const {
    EXPECT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Returns everything shown on the terminal so far: prompts and echoed keys. A marker sent
  // through the slave side comes after all of it, so nothing still on its way is missed.
  std::string Screen() const {
    constexpr std::string_view kMarker = "<end of screen>";
    EXPECT_EQ(::write(slave_, kMarker.data(), kMarker.size()), static_cast<ssize_t>(kMarker.size()));
    std::string screen;
    while (screen.find(kMarker) == std::string::npos) {
      pollfd ready{master_, POLLIN, 0};
      if (::poll(&ready, 1, kPatienceMilliseconds) <= 0) break;
      char buffer[4096];
      const ssize_t count = ::read(master_, buffer, sizeof buffer);
      if (count > 0) screen.append(buffer, static_cast<std::size_t>(count));
    }
    EXPECT_NE(screen.find(kMarker), std::string::npos);
    return screen.substr(0, screen.find(kMarker));
  }

  // Returns the next line that the terminal would give a reader, line end included.
  std::string NextInputLine() const {
    pollfd ready{slave_, POLLIN, 0};
    if (::poll(&ready, 1, kPatienceMilliseconds) <= 0) return "(nothing)";
    char buffer[4096];
    const ssize_t count = ::read(slave_, buffer, sizeof buffer);
    return count > 0 ? std::string(buffer, static_cast<std::size_t>(count)) : "(nothing)";
  }

  termios Settings() const {
    termios settings{};
    ::tcgetattr(slave_, &settings);
    return settings;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

// A file standing for standard output.
class CapturedOutput {
 public:
  CapturedOutput() : file_(std::tmpfile()) {}
  ~CapturedOutput() { std::fclose(file_); }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  std::FILE* File() const { return file_; }
  // Returns what reached the file itself, not what still waits in the stream's buffer.
  std::string Text() const {
    std::string text;
    char buffer[4096];
    for (;;) {
      const ssize_t count = ::pread(::fileno(file_), buffer, sizeof buffer, static_cast<off_t>(text.size()));
      if (count <= 0) return text;
      text.append(buffer, static_cast<std::size_t>(count));
    }
  }

 private:
  std::FILE* file_;
};

TEST(TerminalTest, AsksUntilTheDirectoryHoldsTheSimulator) {
  const TempDir dir;
  dir.Write("Right/vantra2.exe", "MZ");
  dir.Write("Wrong/readme.txt", "");
  fs::create_directories(dir.Path() / "Decoy" / "VANTRA2.EXE");  // a folder, not the program
  const ScopedEnvironment config("XDG_CONFIG_HOME", dir / "config");
  PseudoTerminal terminal;
  ASSERT_FALSE(terminal.Path().empty());
  terminal.Type(dir / "Wrong" + "\n" + dir / "Decoy" + "\n" + dir / "Right" + "\n");

  platform::PosixPlatform os(terminal.Path());
  EXPECT_EQ(os.AskForSimulatorDirectory(), dir / "Right");
  const std::string screen = terminal.Screen();
  EXPECT_NE(screen.find("VANTRA2.EXE not found in " + dir / "Wrong"), std::string::npos) << screen;
  EXPECT_NE(screen.find("VANTRA2.EXE not found in " + dir / "Decoy"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("not found in " + dir / "Right"), std::string::npos) << screen;
  EXPECT_FALSE(fs::exists(dir.Path() / "config"));  // the caller stores, not the question
}

TEST(TerminalTest, ALeadingTildeIsTheHomeDirectory) {
  const TempDir dir;
  dir.Write("Sim/VANTRA2.EXE", "MZ");
  const ScopedEnvironment home("HOME", dir.Path().string());
  PseudoTerminal terminal;
  ASSERT_FALSE(terminal.Path().empty());
  terminal.Type("~/Sim\n");
  EXPECT_EQ(platform::PosixPlatform(terminal.Path()).AskForSimulatorDirectory(), dir / "Sim");
}

TEST(TerminalTest, AnEmptyAnswerOrTheEndOfInputCancels) {
  struct Case {
    const char* what;
    const char* typed;
  };
  const Case cases[] = {
      {"an empty line", "\n"},
      {"the end of input", "\x04"},
      {"a wrong answer, then an empty line", "/kalvoreth-nowhere\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PseudoTerminal terminal;
    ASSERT_FALSE(terminal.Path().empty());
    terminal.Type(c.typed);
    EXPECT_EQ(platform::PosixPlatform(terminal.Path()).AskForSimulatorDirectory(), "");
  }
}

TEST(TerminalTest, WaitsForOneKeyWithoutEchoThenRestoresTheTerminal) {
  PseudoTerminal terminal;
  ASSERT_FALSE(terminal.Path().empty());
  const termios before = terminal.Settings();
  ASSERT_NE(before.c_lflag & ECHO, 0u);
  const CapturedOutput output;
  platform::PosixPlatform os(terminal.Path(), output.File());

  // The user presses an arrow key (three bytes at once) when echo is off; should it never go
  // off, after a while anyway, so that the test fails instead of hanging.
  std::string shownBeforeKey;
  std::thread user([&terminal, &output, &shownBeforeKey] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMilliseconds);
    while ((terminal.Settings().c_lflag & ECHO) != 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    shownBeforeKey = output.Text();
    terminal.Type("\x1b[A");
  });
  os.WaitForKeyPress("\nPress any key to continue...\n");
  user.join();

  EXPECT_EQ(shownBeforeKey, "\nPress any key to continue...\n");  // flushed before waiting
  EXPECT_EQ(output.Text(), "\nPress any key to continue...\n");
  EXPECT_EQ(terminal.Screen(), "");  // the key was not echoed
  const termios after = terminal.Settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
  // The rest of the arrow key is gone: the next line holds only what is typed next.
  terminal.Type("\n");
  EXPECT_EQ(terminal.NextInputLine(), "\n");
}

TEST(TerminalTest, WithoutATerminalNothingIsAskedOrWritten) {
  const TempDir dir;
  const std::string notATerminal = dir.Write("plain-file", "/some/answer\n");
  for (const std::string& path : {std::string("/kalvoreth-no-such-dir/tty"), notATerminal}) {
    SCOPED_TRACE(path);
    const CapturedOutput output;
    platform::PosixPlatform os(path, output.File());
    EXPECT_EQ(os.AskForSimulatorDirectory(), "");
    os.WaitForKeyPress("\nPress any key to continue...\n");
    EXPECT_EQ(output.Text(), "");
  }
  EXPECT_EQ(ReadFileBytes(notATerminal), ToBytes("/some/answer\n"));
}

}  // namespace
