// kalvoreth-db: the companion command. The table below lists every command with its usage;
// the usage text is printed from it and dispatch is a lookup in it.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/FailedAllocation.h"
#include "common/LocatedException.h"
#include "common/MessageSink.h"
#include "common/Raise.h"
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

// The widest line that help text may take: a line as wide as an 80-column console would wrap
// there, and the console would show an empty line after it.
constexpr std::size_t kHelpWidth = 79;

// In the order of the usage text.
const std::vector<Command> kCommands = {
    {"status", "[--json]", "show each database's archive, backup, loose files and leftovers",
     "Says where the simulator directory came from (--dir, VANTRA2_DIR, the stored\n"
     "path, the registry), then one row per database: its archive (size, time,\n"
     "records), the backup that kalvoreth made before the first merge, the loose\n"
     "files in DATABASE that shadow the archive, and a .TMP left by an interrupted\n"
     "run; then notes on whatever needs attention. While a run changes the\n"
     "installation, names it and shows the files as found, without waiting. --json\n"
     "prints the same facts as one JSON document.\n",
     &RunStatus},
    {"set-dir", "DIR", "store the simulator directory where kalvoreth looks for it",
     "Checks that DIR holds VANTRA2.EXE and stores it, made absolute, where kalvoreth\n"
     "and kalvoreth-db look for the simulator directory: on Windows the registry\n"
     "value that the simulator's installer writes (which needs an administrator's\n"
     "rights), elsewhere the stored-path file. A folder without VANTRA2.EXE is\n"
     "refused with error 3, and nothing is stored.\n",
     &RunSetDir},
    {"restore", "(STEM... | --all)", "put back the archives from before the first merge",
     "For each database named (AIRPORT, COMM, ILS, NAVAID, RUNWAY, ATSROUTE, OBSTRUCT\n"
     "or WAYPOINT, in any case), or for every database with --all: removes its loose\n"
     "files from DATABASE and a .TMP left by an interrupted run, then moves the\n"
     "backup SYSTEM\\<STEM>.ZEL over SYSTEM\\<STEM>.POD in one step. The backup is used\n"
     "up: the next merge makes a new one. A named database without a backup stops the\n"
     "command before anything changes; with --all, databases that were never merged\n"
     "are skipped.\n"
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
     "Checks what every merge needs before it starts (a folder DATABASE, eight\n"
     "archives that open), then each database (all eight when no STEM such as\n"
     "'airport' is given) as the merge finds it, a loose file in DATABASE first, then\n"
     "the archives: that the database file's header, template and length agree, and\n"
     "that every index file is present and holds exactly the entries the index step\n"
     "would write now, in its order. Prints one line per problem, then notes (loose\n"
     "files that shadow the archive, surplus whole records) and a summary that counts\n"
     "every problem. Entries and records are counted from 0. Status 0 when nothing is\n"
     "wrong, 1 when something is. --json prints\n"
     "{\"problems\": [{\"file\", \"message\"}...], \"notes\": [...]}.\n",
     &RunVerify},
    {"list", "ARCHIVE [--json]", "list the entries of an archive: name, size, time stamp",
     "ARCHIVE is a database stem such as 'waypoint' (its archive SYSTEM\\<STEM>.POD\n"
     "in the simulator directory) or the path of any POD file. Prints the archive's\n"
     "format (POD2 or POD3) and description, then each entry's size, time stamp and\n"
     "name as stored, in directory order. --json prints\n"
     "{\"format\", \"description\", \"entries\": [{\"name\", \"size\", \"time\"}...]}.\n",
     &RunList},
    {"extract", "ARCHIVE [NAME...] [--to DIR]", "copy entries of an archive into a directory",
     "Writes the entries NAME (all when none; a name matches an entry's stored name\n"
     "or its base name, ignoring case) of ARCHIVE (as for list) into DIR, by default\n"
     "the current directory, created when missing. Each file takes the entry's base\n"
     "name, the part after its last \\ or /, so nothing is written outside DIR; an\n"
     "entry whose base name is empty, . or .., or holds a drive (C:) is refused with\n"
     "error 0x40001 before anything is written, and so are two entries with the same\n"
     "base name, ignoring case (error 0x40003): extract them one at a time, or to\n"
     "different folders.\n",
     &RunExtract},
    {"preview", "[-S] [-R] [-1] FILE.DEX... [--svg MAP.svg] [--json]",
     "show what kalvoreth would change, changing nothing",
     "Runs the DEX files through kalvoreth's own merge, in order and with the same\n"
     "switches, on copies of the databases in memory: each file sees what the files\n"
     "before it changed. For each file: its database, the records it would add,\n"
     "replace and delete, deletions of records that are not there, and the error\n"
     "the run would stop at. Nothing is written, not even the DEX files that -S or\n"
     "-R would rewrite.\n"
     "\n"
     "  -S, -R, -1     kalvoreth's conversions: record sizes, runway keys, both\n"
     "  --svg MAP.svg  also draw the changes on a world map, one panel per DEX file\n"
     "  --json         one JSON array, an object per DEX file, instead of the text\n"
     "\n"
     "Status 0 when the run would merge every file, 1 when it would stop at an\n"
     "error.\n",
     &RunPreview},
    {"dump", "SOURCE [--format csv|json] [--out FILE]", "a database or DEX file as CSV or JSON",
     "SOURCE is a database stem (airport), found as the merge finds it: the loose\n"
     "file in DATABASE first, then the archives; STEM.ZEL, that database in its\n"
     "backup archive, read with the template kept there; or the path of a DBD or DEX\n"
     "file anywhere, read with the installation's template DATABASE\\<STEM>.DBT.\n"
     "\n"
     "One row per record in file order, one column per template field, named by the\n"
     "template: text up to its first zero byte, integers in decimal, doubles as the\n"
     "shortest decimal that reads back to the same value. A DEX file's dump begins\n"
     "with the column *, holding * for deletions. The files' text is Windows-1252;\n"
     "it is written as UTF-8.\n"
     "\n"
     "  --format csv   CSV (RFC 4180, CR LF line ends); the default\n"
     "  --format json  one array of objects; a DEX record's \"*\" is true or false\n"
     "  --out FILE     write FILE (its folders made when missing), not standard\n"
     "                 output\n",
     &RunDump},
    {"make-dex", "DATABASE FILE.csv --out FILE.DEX", "a DEX file from a CSV file, such as an edited dump",
     "DATABASE is a stem or a DBD path, as for dump; it gives the template. The CSV\n"
     "file is UTF-8, with or without a byte-order mark; line ends may be LF or\n"
     "CR LF, and empty lines are skipped. Its first row names template fields, any\n"
     "of them in any order, and may name the column *. Every further row is one\n"
     "record: it starts blank (zero bytes, leading word 1) and gets the cells of\n"
     "the named fields. A row with * in the * column is a deletion record of its\n"
     "key: it needs only the key, and its empty cells stay blank.\n"
     "\n"
     "Every cell is converted strictly, text to Windows-1252. The first that cannot\n"
     "be stops the command with its line, column and why, and nothing is written:\n"
     "a character that Windows-1252 lacks, a text longer than its field, an integer\n"
     "outside 32 bits, a number that does not parse, an unknown column, a row with\n"
     "too many or too few cells, a record without a key (an empty key cell, or no\n"
     "column for field 0). A deletion is refused where the key field covers byte 0,\n"
     "which holds the '*'.\n"
     "\n"
     "The DEX header names <STEM>.DBD and the template's record size. The folders\n"
     "of FILE.DEX are made when missing. Prints how many records it wrote.\n",
     &RunMakeDex},
    {"diff", "OLD NEW --out FILE.DEX", "the DEX file that turns database OLD into NEW",
     "OLD and NEW are DBD files, a stem for the installed database, or STEM.ZEL for\n"
     "its backup's copy ('diff AIRPORT.ZEL airport' gives every change since the\n"
     "first merge). Records are matched by key (field 0) as the merge matches them:\n"
     "a key only in NEW is added, a key in both with other bytes is replaced, a key\n"
     "only in OLD is deleted. Merging the DEX file into OLD with kalvoreth gives\n"
     "NEW's records. The folders of FILE.DEX are made when missing. Prints how many\n"
     "records it wrote.\n"
     "\n"
     "A key that stands more than once: the merge only ever finds the first record\n"
     "of a key, and adds a record only where its key is missing. So where OLD holds\n"
     "a key more often than NEW, the DEX first deletes the surplus (OLD's first\n"
     "records of that key), then replaces the first record left when NEW's differs.\n"
     "No merge can give NEW a key more often than OLD has it (or twice where OLD\n"
     "lacks it), nor several records of a key other than OLD's last ones but one:\n"
     "diff refuses such a key (error 0x4010a) and writes nothing.\n",
     &RunDiff},
    {"associate", "[--remove]", "make DEX files open with kalvoreth (Windows)",
     "Windows only. For the current user (no administrator's rights needed), makes\n"
     "a double-click on a DEX file run kalvoreth.exe -PX on it, so that the window\n"
     "stays until a key is pressed, and adds Preview to its menu, which runs\n"
     "kalvoreth-db.exe preview --svg FILE.DEX.svg beside it. Both programs must lie\n"
     "in one folder, where they stay. --remove takes the association back.\n",
     &RunAssociate},
};

// Returns `text` with its words (a group in brackets or parentheses counts as one) broken onto
// lines of at most kHelpWidth columns; the first line begins with `firstIndent` spaces, the
// others with `indent`.
std::string Wrapped(const std::string& text, std::size_t firstIndent, std::size_t indent) {
  std::vector<std::string> words(1);
  int depth = 0;
  for (const char c : text) {
    if (c == ' ' && depth == 0) {
      words.emplace_back();
      continue;
    }
    depth += (c == '[' || c == '(') - (c == ']' || c == ')');
    words.back() += c;
  }
  std::string lines;
  std::string line(firstIndent, ' ');
  std::size_t lineStart = line.size();
  for (const std::string& word : words) {
    if (line.size() > lineStart && line.size() + 1 + word.size() > kHelpWidth) {
      lines += line + "\n";
      line.assign(indent, ' ');
      lineStart = line.size();
    } else if (line.size() > lineStart) {
      line += ' ';
    }
    line += word;
  }
  return lines + line + "\n";
}

std::string UsageText() {
  std::string text =
      "usage: kalvoreth-db [--dir SIMDIR] COMMAND [ARGUMENTS]\n"
      "\n"
      "Looks after a Vantra II installation that kalvoreth updates, and makes DEX\n"
      "files.\n"
      "\n"
      "Commands:\n";
  for (const Command& command : kCommands) {
    text += Wrapped(std::string(command.name) + " " + command.arguments, 2, 4);
    text += Wrapped(command.summary, 6, 6);
  }
  return text +
         "\n"
         "Options:\n"
         "  --dir SIMDIR  the simulator directory, holding VANTRA2.EXE; without it,\n"
         "                found as kalvoreth finds it\n"
         "  --help, /?    this text; 'kalvoreth-db COMMAND --help' describes a command\n";
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "kalvoreth-db: %s\n%s", message.c_str(), UsageText().c_str());
  return kUsageStatus;
}

std::string CommandUsageText(const Command& command) {
  return Wrapped(std::string("usage: kalvoreth-db [--dir SIMDIR] ") + command.name + " " + command.arguments,
                 0, std::string_view("usage: kalvoreth-db ").size());
}

// Runs `run`, which prints through the MessageSink, and returns its exit status. What it prints
// is a document: a part of it lost (a full disk, a closed pipe) is a failure. Reports a failure
// on standard output, or on standard error where standard output takes nothing.
int RunReported(const std::function<int()>& run) {
  try {
    const int status = RaisingFailedAllocations(run);
    if (const platform::Status written = MessageSink::Flush(); written != platform::kOk)
      RAISE(written, "Unable to write to standard output");
    return status;
  } catch (const LocatedException& error) {
    MessageSink::Instance().Print("%s\n", error.Describe().c_str());
    if (MessageSink::Flush() != platform::kOk) std::fprintf(stderr, "%s\n", error.Describe().c_str());
    return platform::ExitStatusForError(error.Code());
  }
}

// Prints `text` as the answer to a request for help.
int PrintHelp(const std::string& text) {
  return RunReported([&] {
    MessageSink::Instance().Print("%s", text.c_str());
    return kSuccessStatus;
  });
}

// Tells whether `word` asks for help: "--help", or "/?" as Windows programs take it.
bool IsHelp(std::string_view word) { return word == "--help" || word == "/?"; }

// Tells whether the command's words ask for its help (before any "--").
bool AsksForHelp(std::span<const std::string> words) {
  const auto end = std::find(words.begin(), words.end(), "--");
  return std::find_if(words.begin(), end, IsHelp) != end;
}

int RunDbTool(std::span<const std::string> words, platform::Platform& os) {
  std::optional<std::string> simulatorDirectory;
  std::size_t next = 0;
  for (; next < words.size() && (words[next].starts_with("-") || IsHelp(words[next])); ++next) {
    const std::string& word = words[next];
    if (IsHelp(word)) return PrintHelp(UsageText());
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

  CommandContext context{
      name, {words.begin() + static_cast<std::ptrdiff_t>(next) + 1, words.end()}, simulatorDirectory, os};
  if (AsksForHelp(context.arguments)) return PrintHelp(CommandUsageText(*command) + "\n" + command->details);
  const int status = RunReported([&] { return command->run(context); });
  if (status == kUsageStatus) std::fputs(CommandUsageText(*command).c_str(), stderr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunDbTool(words, platform::Default());
}
