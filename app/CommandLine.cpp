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
bool ApplySwitch(const std::string& argument, CommandLine& commandLine) {
  const char letter = UpperAt(argument, 1);
  if (letter != 'P') return ApplyMergeSwitch(letter, commandLine.merge);
  commandLine.pause.onError = true;
  if (UpperAt(argument, 2) == 'X') commandLine.pause.onExit = true;
  return true;
}

}  // namespace

bool ParseArguments(std::span<const std::string> arguments, CommandLine& commandLine,
                    platform::Platform& os) {
  for (const std::string& argument : arguments) {
    // How Windows programs are asked for their usage; not a DEX file's name.
    if (argument == "/?") return false;
    if (argument.starts_with('-')) {
      if (!ApplySwitch(argument, commandLine)) return false;
    } else if (argument.starts_with('@')) {
      ReadListFile(argument.substr(1), commandLine.names, os);
    } else {
      commandLine.names.push_back(argument);
    }
  }
  return !commandLine.names.empty();
}

std::vector<std::string> SwitchNames(const CommandLine& commandLine) {
  std::vector<std::string> names;
  if (commandLine.merge.updateSizes) names.emplace_back("-S");
  if (commandLine.merge.matchRunways) names.emplace_back("-R");
  if (commandLine.merge.keepFiles) names.emplace_back("-K");
  if (commandLine.pause.onExit) {
    names.emplace_back("-PX");
  } else if (commandLine.pause.onError) {
    names.emplace_back("-P");
  }
  return names;
}
