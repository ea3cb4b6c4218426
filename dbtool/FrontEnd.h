#pragma once

#include <span>
#include <string>

#include "platform/Platform.h"

// Runs kalvoreth-db on the words of its command line (after the program's name): the shared
// options, help, then the command that the table names, its arguments parsed before it runs.
// Prints usage errors and the usage text on standard error, help and the command's output on
// standard output, and a failure's report as kalvoreth prints it. Returns the exit status.
int RunDbTool(std::span<const std::string> words, platform::Platform& os);
