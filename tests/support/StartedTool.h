#pragma once

// POSIX only: programs that run side by side, for tests of what runs started together do.

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "tests/support/RunTool.h"

// A program started and not yet waited for. Its standard output and error go to files in
// `outputDirectory`, so that any number can run at once; its standard input is a pipe that
// stays open until CloseInput(), Wait() or destruction, so a program that reads it to its end
// waits until then. Destruction kills a program still running.
class StartedTool {
 public:
  StartedTool(const std::string& program, const ToolRun& run, const std::filesystem::path& outputDirectory);
  ~StartedTool();
  StartedTool(const StartedTool&) = delete;
  StartedTool& operator=(const StartedTool&) = delete;

  pid_t Pid() const { return pid_; }
  // What the program has written so far.
  std::string OutputSoFar() const;
  std::string ErrorSoFar() const;
  // Waits up to `seconds` until `text` appears on standard output (`error`: standard error);
  // false when it does not, or when the program ends first.
  bool WaitForOutput(const std::string& text, double seconds, bool error = false) const;
  // Tells whether the program has ended (without reaping it).
  bool HasEnded() const;
  void CloseInput();
  void Kill(int signal);
  // Waits for the program to end and returns what it printed and how it exited.
  ToolResult Wait();

 private:
  pid_t pid_ = -1;
  int input_ = -1;  // the write end of its standard input
  std::filesystem::path output_;
  std::filesystem::path error_;
};
