#include "app/CommandLine.h"

#include <cctype>

#include "app/ListFile.h"

namespace {

char UpperAt(const std::string& text, std::size_t position) {
  if (position >= text.size()) return '\0';
  return static_cast<char>(std::toupper(static_cast<unsigned char>(text[position])));
}

// Switches only ever turn flags on; everything after the selecting character is ignored,
// except the X of -PX.
bool ApplySwitch(const std::string& argument, RunSwitches& switches) {
  switch (UpperAt(argument, 1)) {
    case '1':
      switches.matchRunways = true;
      switches.updateSizes = true;
      return true;
    case 'K':
      switches.keepFiles = true;
      return true;
    case 'P':
      switches.pauseOnError = true;
      if (UpperAt(argument, 2) == 'X') switches.pauseOnExit = true;
      return true;
    case 'R':
      switches.matchRunways = true;
      return true;
    case 'S':
      switches.updateSizes = true;
      return true;
    default:
      return false;
  }
}

}  // namespace

bool ParseArguments(std::span<const std::string> arguments, CommandLine& commandLine,
                    platform::Platform& os) {
  for (const std::string& argument : arguments) {
    // How Windows programs are asked for their usage; not a DEX file's name.
    if (argument == "/?") return false;
    if (argument.starts_with('-')) {
      if (!ApplySwitch(argument, commandLine.switches)) return false;
    } else if (argument.starts_with('@')) {
      ReadListFile(argument.substr(1), commandLine.names, os);
    } else {
      commandLine.names.push_back(argument);
    }
  }
  return !commandLine.names.empty();
}

std::vector<std::string> SwitchNames(const RunSwitches& switches) {
  std::vector<std::string> names;
  if (switches.updateSizes) names.emplace_back("-S");
  if (switches.matchRunways) names.emplace_back("-R");
  if (switches.keepFiles) names.emplace_back("-K");
  if (switches.pauseOnExit) {
    names.emplace_back("-PX");
  } else if (switches.pauseOnError) {
    names.emplace_back("-P");
  }
  return names;
}
