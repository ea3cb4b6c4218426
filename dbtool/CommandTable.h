#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dbtool/CommandArguments.h"
#include "dbtool/CommandContext.h"
#include "platform/Platform.h"

// One command of kalvoreth-db: everything the front end needs to list it, explain it, check its
// command line and run it.
struct Command {
  const char* name;
  const char* synopsis;  // what follows the name in its usage line
  const char* summary;   // one line for the command list
  const char* help;      // for 'kalvoreth-db COMMAND --help', after its usage line
  ArgumentRules rules;
  int (*run)(const CommandContext& context);
};

// Returns every command, in the order of the usage text.
std::span<const Command> CommandTable();
// Returns the command called `name` (exactly), or null.
const Command* FindCommand(std::string_view name);

// Parses `words`, the command line after the command's name, by its rules, then runs it with
// them; returns its status, or kUsageStatus after the one-line message of Parse. Raises what the
// command raises.
int RunCommand(const Command& command, std::span<const std::string> words,
               const std::optional<std::string>& simulatorDirectory, platform::Platform& os);
