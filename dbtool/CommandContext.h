#pragma once

#include <optional>
#include <string>

#include "dbtool/CommandArguments.h"
#include "platform/Platform.h"

// What a command of kalvoreth-db receives: its words, parsed by the rules of its entry in the
// command table, and the options that came before its name. A command returns its exit status:
// kSuccessStatus, kProblemsStatus or kUsageStatus; failures raise.
struct CommandContext {
  CommandArguments arguments;
  std::optional<std::string> simulatorDirectory;  // --dir, when given
  platform::Platform& os;
};

inline constexpr int kSuccessStatus = 0;
// A check ran and found problems.
inline constexpr int kProblemsStatus = 1;
// The command line was wrong; the front end then prints the command's usage.
inline constexpr int kUsageStatus = 64;
