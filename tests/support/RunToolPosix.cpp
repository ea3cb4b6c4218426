/*
 * Runs one program to its end on POSIX and collects what it wrote through two pipes. RunTool
 * forks, the child redirects its standard streams and hands over to ExecTool, and the parent
 * drains both pipes before it reaps the child. Waiting first could hang, as a child blocked on a
 * full pipe never exits.
 */
#include "tests/support/RunTool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>


#include "tests/support/ExecTool.h"

namespace {

void DrainPipes(int outputPipe, int errorPipe, ToolResult& result) {
  pollfd pipes[2] = {{outputPipe, POLLIN, 0}, {errorPipe, POLLIN, 0}};
  std::string* targets[2] = {&result.standardOutput, &result.standardError};
  int open = 2;
  while (open > 0) {
    if (poll(pipes, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // Any event counts, not just POLLIN: a hang-up may come alone, and the read below then finds
      // the end.
      if (pipes[i].fd < 0 || pipes[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t count = read(pipes[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        targets[i]->append(buffer, static_cast<std::size_t>(count));
      } else {
        close(pipes[i].fd);
        // poll skips negative descriptors, so the other pipe can go on alone.
        pipes[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

ToolResult RunTool(const std::string& program, const ToolRun& run) {
  ToolResult result;
  int outputPipe[2];
  int errorPipe[2];
  if (pipe(outputPipe) != 0 || pipe(errorPipe) != 0) {
    ADD_FAILURE() << "pipe failed";
    return result;
  }
  const pid_t child = fork();
  if (child == 0) {
    setsid();  // no controlling terminal: /dev/tty cannot be opened
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, 0);
    dup2(outputPipe[1], 1);
    dup2(errorPipe[1], 2);
    close(outputPipe[0]);
    close(errorPipe[0]);
    ExecTool(program, run);
  }
  // While the parent held a write end, its reads would never reach the end.
  close(outputPipe[1]);
  close(errorPipe[1]);
  DrainPipes(outputPipe[0], errorPipe[0], result);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

std::string PrintedSimulatorDirectory(const std::string& directory) { return directory + "/"; }

// For example, 2 and 254 stay as they are, while 0, 1, 255 and 300 give 255.
int ErrorExitStatus(std::uint32_t code) { return code >= 2 && code <= 254 ? static_cast<int>(code) : 255; }
