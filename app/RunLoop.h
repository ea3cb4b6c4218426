#pragma once

#include <span>
#include <string>

#include "platform/Platform.h"

// Runs the program on `arguments` (without the program's name): banner, switches, the merge
// of every DEX file in turn, and the report of the first error. Returns the exit status:
// 0 when every file was merged, 1 for the usage text, else the error's status.
int RunProgram(std::span<const std::string> arguments, platform::Platform& os = platform::Default());
