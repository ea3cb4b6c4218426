// kalvoreth-db: the companion command. The table below lists every command with its usage;
// the usage text is printed from it and dispatch is a lookup in it.
#include <algorithm>
#include <optional>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/LocatedException.h"
#include "common/MessageSink.h"
#include "dbtool/Commands.h"
#include "platform/ExitStatus.h"

namespace {

struct Command {
  const char* name;
  const char* arguments;  // the synopsis after the name
  const char* summary;    // one line for the command list
  const char* details;    // for 'kalvoreth-db COMMAND --help'
  int (*run)(const CommandContext& context);
};

// In the order of the usage text.
const std::vector<Command> kCommands = {
    {"status", "[--json]", "show each database's archive, backup, loose files and leftovers",
     "One row per database: its archive (size, time, records), the backup that kalvoreth made\n"
     "before the first merge, the loose files in DATABASE that shadow the archive, and a .TMP\n"
     "left by an interrupted run; then notes on whatever needs attention. --json prints the\n"
     "same facts as one JSON document.\n",
     &RunStatus},
    {"verify", "[STEM...] [--json]", "check archives, database files and index files as the merge reads them",
     "Checks each database (all eight when no STEM such as 'airport' is given) as the merge finds\n"
     "it, a loose file in DATABASE first, then the archives: that its archive opens, that the\n"
     "database file's header, template and length agree, and that every index file is present\n"
     "and holds exactly the entries the index step would write now, in its order. Prints one\n"
     "line per problem, then notes (loose files that shadow the archive, surplus whole records)\n"
     "and a summary. Entries and records are counted from 0. Status 0 when nothing is wrong, 1\n"
     "when something is. --json prints {\"problems\": [{\"file\", \"message\"}...], \"notes\": [...]}.\n",
     &RunVerify},
    {"list", "ARCHIVE [--json]", "list the entries of an archive: name, size, time stamp",
     "ARCHIVE is a database stem such as 'waypoint' (its archive SYSTEM\\<STEM>.POD in the\n"
     "simulator directory) or the path of any POD file. Prints the archive's format (POD2 or\n"
     "POD3) and description, then each entry's size, time stamp and name as stored, in directory\n"
     "order. --json prints {\"format\", \"description\", \"entries\": [{\"name\", \"size\", \"time\"}...]}.\n",
     &RunList},
    {"extract", "ARCHIVE [NAME...] [--to DIR]", "copy entries of an archive into a directory",
     "Writes the entries NAME (all when none; a name matches an entry's stored name or its base\n"
     "name, ignoring case) of ARCHIVE (as for list) into DIR, by default the current directory,\n"
     "created when missing. Each file takes the entry's base name, the part after its last \\ or\n"
     "/, so nothing is written outside DIR; an entry whose base name is empty, . or .., or holds\n"
     "a drive (C:) is refused with error 0x40001 before anything is written. A later entry with\n"
     "the same base name replaces an earlier one.\n",
     &RunExtract},
};

void PrintUsage(std::FILE* stream) {
  std::fputs(
      "usage: kalvoreth-db [--dir SIMDIR] COMMAND [ARGUMENTS]\n"
      "\n"
      "Looks after a Vantra II installation that kalvoreth updates, and helps make DEX files.\n"
      "\n"
      "Commands:\n",
      stream);
  for (const Command& command : kCommands) {
    const std::string synopsis = std::string(command.name) + " " + command.arguments;
    std::fprintf(stream, "  %-40s %s\n", synopsis.c_str(), command.summary);
  }
  std::fputs(
      "\n"
      "Options:\n"
      "  --dir SIMDIR  the simulator directory; without it, found as kalvoreth finds it\n"
      "  --help        this text; 'kalvoreth-db COMMAND --help' describes one command\n",
      stream);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "kalvoreth-db: %s\n", message.c_str());
  PrintUsage(stderr);
  return kUsageStatus;
}

void PrintCommandUsage(const Command& command, std::FILE* stream) {
  std::fprintf(stream, "usage: kalvoreth-db [--dir SIMDIR] %s %s\n", command.name, command.arguments);
}

// Tells whether the command's words ask for its help ("--help" before any "--").
bool AsksForHelp(std::span<const std::string> words) {
  const auto end = std::find(words.begin(), words.end(), "--");
  return std::find(words.begin(), end, "--help") != end;
}

int RunDbTool(std::span<const std::string> words, platform::Platform& os) {
  std::optional<std::string> simulatorDirectory;
  std::size_t next = 0;
  for (; next < words.size() && words[next].starts_with("-"); ++next) {
    const std::string& word = words[next];
    if (word == "--help") {
      PrintUsage(stdout);
      return kSuccessStatus;
    }
    if (word.starts_with("--dir=")) {
      simulatorDirectory = word.substr(6);
    } else if (word == "--dir" && next + 1 < words.size()) {
      simulatorDirectory = words[++next];
    } else {
      return UsageError(word == "--dir" ? "--dir needs a value" : "unknown switch " + word);
    }
  }
  if (next == words.size()) return UsageError("no command given");

  const std::string& name = words[next];
  const auto command = std::find_if(kCommands.begin(), kCommands.end(),
                                    [&](const Command& candidate) { return name == candidate.name; });
  if (command == kCommands.end()) return UsageError("unknown command " + name);

  CommandContext context{name, {words.begin() + static_cast<std::ptrdiff_t>(next) + 1, words.end()},
                         simulatorDirectory, os};
  if (AsksForHelp(context.arguments)) {
    PrintCommandUsage(*command, stdout);
    std::printf("\n%s", command->details);
    return kSuccessStatus;
  }
  try {
    const int status = command->run(context);
    if (status == kUsageStatus) PrintCommandUsage(*command, stderr);
    return status;
  } catch (const LocatedException& error) {
    MessageSink::Instance().Print("%s\n", error.Describe().c_str());
    return platform::ExitStatusForError(error.Code());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunDbTool(words, platform::Default());
}
