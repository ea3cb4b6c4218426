// kalvoreth-db: the companion command. The table below lists every command with its usage;
// the usage text is printed from it and dispatch is a lookup in it.
#include <algorithm>
#include <optional>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/FailedAllocation.h"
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
     "left by an interrupted run; then notes on whatever needs attention. While a run changes\n"
     "the installation, names it and shows the files as found, without waiting. --json prints\n"
     "the same facts as one JSON document.\n",
     &RunStatus},
    {"restore", "(STEM... | --all)", "put back the archives from before the first merge",
     "For each database named (AIRPORT, COMM, ILS, NAVAID, RUNWAY, ATSROUTE, OBSTRUCT or\n"
     "WAYPOINT, in any case), or for every database with --all: removes its loose files from\n"
     "DATABASE and a .TMP left by an interrupted run, then moves the backup SYSTEM\\<STEM>.ZEL\n"
     "over SYSTEM\\<STEM>.POD in one step. The backup is used up: the next merge makes a new\n"
     "one. A named database without a backup stops the command before anything changes; with\n"
     "--all, databases that were never merged are skipped.\n"
     "\n"
     "A restore also empties the history of runs: no run can be undone after it.\n",
     &RunRestore},
    {"history", "[--json] [--keep N]", "list the runs that undo can take back",
     "One entry per run of kalvoreth that replaced an archive, of the last ten,\n"
     "newest first: its number, when it began, its switches and DEX files, per\n"
     "database the records before and after and how many it added, replaced and\n"
     "deleted, and how it ended: merged, error 0x... (the error that stopped it) or\n"
     "unfinished (still going, or killed). Then the bytes that the history holds and\n"
     "no other file does.\n"
     "\n"
     "  --keep N  first remove all but the newest N runs\n"
     "  --json    {\"runs\": [{\"number\", \"time\", \"switches\", \"dexFiles\", \"databases\":\n"
     "            [{\"database\", \"recordsBefore\", \"recordsAfter\", \"added\", \"replaced\",\n"
     "            \"deleted\"}...], \"ending\"}...], \"bytesHeld\"}\n",
     &RunHistory},
    {"undo", "[--to N]", "undo the last run, or all from run N",
     "Puts back every archive that the last run of kalvoreth replaced, as it was\n"
     "before that run; with --to N, does so for every run from N on, newest first,\n"
     "so that the installation is as it was before run N ('kalvoreth-db history'\n"
     "lists the runs). For each database it first removes the loose files in\n"
     "DATABASE that would shadow the archive and a .TMP left by an interrupted run,\n"
     "then swaps the kept archive in as a merge swaps a new one; then the run leaves\n"
     "the history. With no run to undo, or no run N, it stops with error 0x30003\n"
     "before anything changes. If undo is interrupted, every archive is still whole:\n"
     "run it again to finish.\n",
     &RunUndo},
    {"verify", "[STEM...] [--json]", "check archives, database files and index files as the merge reads them",
     "Checks what every merge needs before it starts (a folder DATABASE, eight archives that\n"
     "open), then each database (all eight when no STEM such as 'airport' is given) as the merge\n"
     "finds it, a loose file in DATABASE first, then the archives: that the database file's\n"
     "header, template and length agree, and that every index file is present and holds exactly\n"
     "the entries the index step would write now, in its order. Prints one line per problem, then\n"
     "notes (loose files that shadow the archive, surplus whole records) and a summary that\n"
     "counts every problem. Entries and records are counted from 0. Status 0 when nothing is\n"
     "wrong, 1 when something is. --json prints {\"problems\": [{\"file\", \"message\"}...], \"notes\": [...]}.\n",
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
     "a drive (C:) is refused with error 0x40001 before anything is written, and so are two\n"
     "entries with the same base name, ignoring case (error 0x40003): extract them one at a time,\n"
     "or to different folders.\n",
     &RunExtract},
    {"preview", "[-S] [-R] [-1] FILE.DEX... [--svg MAP.svg] [--json]",
     "show what kalvoreth would change, changing nothing",
     "Runs the DEX files through kalvoreth's own merge, in order and with the same switches, on\n"
     "copies of the databases in memory: each file sees what the files before it changed. For\n"
     "each file: its database, the records it would add, replace and delete, deletions of\n"
     "records that are not there, and the error the run would stop at. Nothing is written, not\n"
     "even the DEX files that -S or -R would rewrite.\n"
     "\n"
     "  -S, -R, -1     kalvoreth's conversions: record sizes, runway keys, both\n"
     "  --svg MAP.svg  also draw the changes on a world map, one panel per DEX file\n"
     "  --json         one JSON array, an object per DEX file, instead of the text\n"
     "\n"
     "Status 0 when the run would merge every file, 1 when it would stop at an error.\n",
     &RunPreview},
    {"dump", "SOURCE [--format csv|json] [--out FILE]", "a database or DEX file as CSV or JSON",
     "SOURCE is a database stem (airport), found as the merge finds it: the loose file in DATABASE\n"
     "first, then the archives; STEM.ZEL, that database in its backup archive, read with the\n"
     "template kept there; or the path of a DBD or DEX file anywhere, read with the installation's\n"
     "template DATABASE\\<STEM>.DBT.\n"
     "\n"
     "One row per record in file order, one column per template field, named by the template: text\n"
     "up to its first zero byte, integers in decimal, doubles as the shortest decimal that reads\n"
     "back to the same value. A DEX file's dump begins with the column *, holding * for deletions.\n"
     "\n"
     "  --format csv   CSV (RFC 4180, CRLF line ends), the files' 8-bit text unchanged; the default\n"
     "  --format json  one array of objects, text read as Latin-1; a DEX record's \"*\" is true or false\n"
     "  --out FILE     write FILE instead of standard output\n",
     &RunDump},
    {"make-dex", "DATABASE FILE.csv --out FILE.DEX", "a DEX file from a CSV file, such as an edited dump",
     "DATABASE is a stem or a DBD path, as for dump; it gives the template. The CSV file's first row\n"
     "names template fields, any of them in any order, and may name the column *. Every further row\n"
     "is one record: it starts blank (zero bytes, leading word 1) and gets the cells of the named\n"
     "fields; a row with * in the * column is a deletion record of its key. Line ends may be LF or\n"
     "CR LF; a leading UTF-8 byte-order mark and empty lines are skipped.\n"
     "\n"
     "Every cell is converted strictly. The first that cannot be stops the command with its line,\n"
     "column and why, and nothing is written: a text longer than its field, an integer outside 32\n"
     "bits, a number that does not parse, an unknown column, a row with too many or too few cells, a\n"
     "record without a key (an empty key cell, or no column for field 0). A deletion is refused where\n"
     "the key field covers byte 0, which holds the '*'.\n"
     "\n"
     "The DEX header names <STEM>.DBD and the template's record size.\n",
     &RunMakeDex},
    {"diff", "OLD NEW --out FILE.DEX", "the DEX file that turns database OLD into NEW",
     "OLD and NEW are DBD files, a stem for the installed database, or STEM.ZEL for its backup's\n"
     "copy ('diff AIRPORT.ZEL airport' gives every change since the first merge). Records are\n"
     "matched by key (field 0) as the merge matches them: a key only in NEW is added, a key in both\n"
     "with other bytes is replaced, a key only in OLD is deleted. Merging the DEX file into OLD with\n"
     "kalvoreth gives NEW's records.\n"
     "\n"
     "A key that stands more than once: the merge only ever finds the first record of a key, and\n"
     "adds a record only where its key is missing. So where OLD holds a key more often than NEW, the\n"
     "DEX first deletes the surplus (OLD's first records of that key), then replaces the first record\n"
     "left when NEW's differs. No merge can give NEW a key more often than OLD has it (or twice where\n"
     "OLD lacks it), nor several records of a key other than OLD's last ones but one: diff refuses\n"
     "such a key (error 0x4010a) and writes nothing.\n",
     &RunDiff},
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
    // A synopsis too long for its column gets a line of its own.
    if (synopsis.size() > 40) std::fprintf(stream, "  %s\n%43s", synopsis.c_str(), "");
    else std::fprintf(stream, "  %-40s ", synopsis.c_str());
    std::fprintf(stream, "%s\n", command.summary);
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
    std::string value;
    if (word.starts_with("--dir=")) {
      value = word.substr(6);
    } else if (word == "--dir" && next + 1 < words.size()) {
      value = words[++next];
    } else if (word != "--dir") {
      return UsageError("unknown switch " + word);
    }
    // An empty path would name the current directory or none at all.
    if (value.empty()) return UsageError("--dir needs a value");
    simulatorDirectory = std::move(value);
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
    const int status = RaisingFailedAllocations([&] { return command->run(context); });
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
