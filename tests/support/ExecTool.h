#pragma once

// POSIX only: what a child process does after fork to become the program a test runs.

#include <string>

#include "tests/support/RunTool.h"

// Sets `run`'s environment and working directory, then executes `program` with `run`'s
// arguments; never returns (exits 126 or 127 when it cannot). Its standard streams are the
// caller's to set before.
[[noreturn]] void ExecTool(const std::string& program, const ToolRun& run);
