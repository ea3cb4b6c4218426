#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"

// What a command of kalvoreth-db receives: the words after its name and the options that came
// before it. A command returns its exit status: kSuccessStatus, kProblemsStatus or
// kUsageStatus; failures raise.
struct CommandContext {
  std::string command;                            // the command's name, for messages
  std::vector<std::string> arguments;             // the words after the command's name
  std::optional<std::string> simulatorDirectory;  // --dir, when given
  platform::Platform& os;
};

inline constexpr int kSuccessStatus = 0;
// A check ran and found problems.
inline constexpr int kProblemsStatus = 1;
// The command line was wrong; the front end then prints the command's usage.
inline constexpr int kUsageStatus = 64;
