#pragma once

#include <span>
#include <string>
#include <vector>

#include "MergeLib/MergeOptions.h"
#include "app/PauseSwitches.h"
#include "platform/Platform.h"

// What the arguments ask for: the switches and the DEX names in the order given.
struct CommandLine {
  MergeOptions merge;
  PauseSwitches pause;
  std::vector<std::string> names;
};

// Parses `arguments` (without the program's name) from left to right into `commandLine`,
// reading each list file ("@name") where it stands. Returns false when the usage text is due:
// an unrecognised switch, "/?", or no DEX name at all. Raises what reading a list file raises;
// `commandLine` then holds what was parsed before it.
bool ParseArguments(std::span<const std::string> arguments, CommandLine& commandLine,
                    platform::Platform& os = platform::Default());
// Returns the switches that are on, as the history of runs names them: -S, -R, -K, then -P
// or -PX (-1 is -S and -R).
std::vector<std::string> SwitchNames(const CommandLine& commandLine);
