/*
 * Runs programs beside the test, with output in files that can be read at any time and input from
 * a pipe the parent holds open. The constructor forks, the const methods look at the files and the
 * process without reaping it, and Wait reaps it and collects the result. A positive pid_ means a
 * child not yet reaped; Wait sets it back to -1.
 */
#include "tests/support/StartedTool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/ExecTool.h"
#include "tests/support/TempDir.h"

namespace {

// Names each program's output files apart, whichever test starts it.
std::atomic<int> startedCount{0};

}  // namespace

StartedTool::StartedTool(const std::string& program, const ToolRun& run,
                         const std::filesystem::path& outputDirectory) {
  const int number = ++startedCount;
  output_ = outputDirectory / ("started-" + std::to_string(number) + ".out");
  error_ = outputDirectory / ("started-" + std::to_string(number) + ".err");
  int inputPipe[2];
  // Close-on-exec, so that programs started later do not keep this one's input open.
  if (pipe2(inputPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    setsid();  // no controlling terminal: /dev/tty cannot be opened
    dup2(inputPipe[0], 0);
    close(inputPipe[0]);
    close(inputPipe[1]);
    const int out = open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(error_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    ExecTool(program, run);
  }
  // Only the write end stays with the parent; closing it later gives the program its end of input.
  close(inputPipe[0]);
  input_ = inputPipe[1];
}

StartedTool::~StartedTool() {
  if (pid_ > 0) {
    // A child that has ended but is not reaped still owns its pid, so the signal cannot reach
    // another process. Wait then reaps it.
    kill(pid_, SIGKILL);
    Wait();
  }
  CloseInput();
}

std::string StartedTool::OutputSoFar() const {
  return std::filesystem::exists(output_) ? ReadFileText(output_) : std::string();
}

std::string StartedTool::ErrorSoFar() const {
  return std::filesystem::exists(error_) ? ReadFileText(error_) : std::string();
}

// Polls every 10 ms and rereads the whole file each time, so text written in several pieces is
// still found. The text is looked for before the deadline is tested, so even zero seconds gives
// one look.
bool StartedTool::WaitForOutput(const std::string& text, double seconds, bool error) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if ((error ? ErrorSoFar() : OutputSoFar()).find(text) != std::string::npos) return true;
    if (HasEnded() || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// WNOWAIT leaves the child to be reaped by Wait. With WNOHANG, waitid also returns 0 while the
// child runs, leaving si_pid at zero, hence the comparison.
bool StartedTool::HasEnded() const {
  siginfo_t info{};
  return pid_ <= 0 || (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                       info.si_pid == pid_);
}

void StartedTool::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

void StartedTool::Kill(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

ToolResult StartedTool::Wait() {
  ToolResult result;
  // Must come before waitpid, or a program reading its input to the end would never finish.
  CloseInput();
  if (pid_ <= 0) return result;
  int status = 0;
  waitpid(pid_, &status, 0);
  // Keeps Kill and the destructor from signalling a pid the system may have reused.
  pid_ = -1;
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  result.standardOutput = OutputSoFar();
  result.standardError = ErrorSoFar();
  return result;
}
