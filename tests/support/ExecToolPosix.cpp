/*
 * Turns the calling process into the given program, applying the environment first and the working
 * directory next.
 */
#include "tests/support/ExecTool.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

void ExecTool(const std::string& program, const ToolRun& run) {
  for (const auto& [name, value] : run.environment) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  // Coming after the loop, this overrides any VANTRA2_DIR entry in `environment`.
  if (run.simulatorDirectory)
    setenv("VANTRA2_DIR", run.simulatorDirectory->c_str(), 1);
  else
    unsetenv("VANTRA2_DIR");
  if (!run.workingDirectory.empty() && chdir(run.workingDirectory.c_str()) != 0) _exit(126);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : run.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // Returns only on failure; a relative `program` is resolved from the new directory.
  execv(program.c_str(), argv.data());
  _exit(127);
}
