/*
 * Holds the commands of kalvoreth-db as data and runs one of them by name. An entry joins the
 * texts shown to the user with the rules for its arguments and the function that does the work. A
 * caller looks a name up with FindCommand, checks the result for null and passes the entry to
 * RunCommand, which parses the words by the entry's rules and calls its function only when they
 * pass. The texts are not read while parsing, so a switch described there but absent from the
 * rules is refused as unknown; the two must be changed together.
 */
#include "dbtool/CommandTable.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "dbtool/Commands.h"

namespace {

// In the order of the usage text.
const Command kCommands[] = {
    {"status",
     "[--json]",
     "show each database's archive, backup, loose files and leftovers",
     "Says where the simulator directory came from (--dir, VANTRA2_DIR, the stored\n"
     "path, the registry), then one row per database: its archive (size, time,\n"
     "records), the backup that kalvoreth made before the first merge, the loose\n"
     "files in DATABASE that shadow the archive, and a .TMP left by an interrupted\n"
     "run; then notes on whatever needs attention. While a run changes the\n"
     "installation, names it and shows the files as found, without waiting. --json\n"
     "prints the same facts as one JSON document.\n",
     {.flags = {"--json"}, .maxOperands = 0},
     &RunStatus},
    {"set-dir",
     "DIR",
     "store the simulator directory where kalvoreth looks for it",
     "Checks that DIR holds VANTRA2.EXE and stores it, made absolute, where kalvoreth\n"
     "and kalvoreth-db look for the simulator directory: on Windows the registry\n"
     "value that the simulator's installer writes (which needs an administrator's\n"
     "rights), elsewhere the stored-path file. A folder without VANTRA2.EXE is\n"
     "refused with error 3, and nothing is stored.\n",
     {.minOperands = 1, .maxOperands = 1},
     &RunSetDir},
    {"restore",
     "(STEM... | --all)",
     "put back the archives from before the first merge",
     "For each database named (AIRPORT, COMM, ILS, NAVAID, RUNWAY, ATSROUTE, OBSTRUCT\n"
     "or WAYPOINT, in any case), or for every database with --all: removes its loose\n"
     "files from DATABASE and a .TMP left by an interrupted run, then moves the\n"
     "backup SYSTEM\\<STEM>.ZEL over SYSTEM\\<STEM>.POD in one step. The backup is used\n"
     "up: the next merge makes a new one. A named database without a backup stops the\n"
     "command before anything changes; with --all, databases that were never merged\n"
     "are skipped.\n"
     "\n"
     "A restore also empties the history of runs: no run can be undone after it.\n",
     {.flags = {"--all"}, .databases = DatabaseOperands::kNamedOrAll},
     &RunRestore},
    {"history",
     "[--json] [--keep N]",
     "list the runs that undo can take back",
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
     {.flags = {"--json"},
      .options = {"--keep"},
      .maxOperands = 0,
      .numbers = {{"--keep", "a number of runs"}}},
     &RunHistory},
    {"undo",
     "[--to N]",
     "undo the last run, or all from run N",
     "Puts back every archive that the last run of kalvoreth replaced, as it was\n"
     "before that run; with --to N, does so for every run from N on, newest first,\n"
     "so that the installation is as it was before run N ('kalvoreth-db history'\n"
     "lists the runs). For each database it first removes the loose files in\n"
     "DATABASE that would shadow the archive and a .TMP left by an interrupted run,\n"
     "then swaps the kept archive in as a merge swaps a new one; then the run leaves\n"
     "the history. With no run to undo, or no run N, it stops with error 0x30003\n"
     "before anything changes. If undo is interrupted, every archive is still whole:\n"
     "run it again to finish.\n",
     {.options = {"--to"}, .maxOperands = 0, .numbers = {{"--to", "a run's number"}}},
     &RunUndo},
    {"verify",
     "[STEM...] [--json]",
     "check archives, database files and index files as the merge reads them",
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
     {.flags = {"--json"}, .databases = DatabaseOperands::kNamedElseAll},
     &RunVerify},
    {"list",
     "ARCHIVE [--json]",
     "list the entries of an archive: name, size, time stamp",
     "ARCHIVE is a database stem such as 'waypoint' (its archive SYSTEM\\<STEM>.POD\n"
     "in the simulator directory) or the path of any POD file. Prints the archive's\n"
     "format (POD2 or POD3) and description, then each entry's size, time stamp and\n"
     "name as stored, in directory order. --json prints\n"
     "{\"format\", \"description\", \"entries\": [{\"name\", \"size\", \"time\"}...]}.\n",
     {.flags = {"--json"}, .minOperands = 1, .maxOperands = 1},
     &RunList},
    {"extract",
     "ARCHIVE [NAME...] [--to DIR]",
     "copy entries of an archive into a directory",
     "Writes the entries NAME (all when none; a name matches an entry's stored name\n"
     "or its base name, ignoring case) of ARCHIVE (as for list) into DIR, by default\n"
     "the current directory, created when missing. Each file takes the entry's base\n"
     "name, the part after its last \\ or /, so nothing is written outside DIR; an\n"
     "entry whose base name is empty, . or .., or holds a drive (C:) is refused with\n"
     "error 0x40001 before anything is written, and so are two entries with the same\n"
     "base name, ignoring case (error 0x40003): extract them one at a time, or to\n"
     "different folders.\n",
     {.options = {"--to"}, .minOperands = 1},
     &RunExtract},
    {"preview",
     "[-S] [-R] [-1] FILE.DEX... [--svg MAP.svg] [--json]",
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
     {.flags = {"-S", "-R", "-1", "--json"}, .options = {"--svg"}, .minOperands = 1},
     &RunPreview},
    {"dump",
     "SOURCE [--format csv|json] [--out FILE]",
     "a database or DEX file as CSV or JSON",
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
     {.options = {"--format", "--out"},
      .minOperands = 1,
      .maxOperands = 1,
      .choices = {{"--format", "format", {"csv", "json"}}}},
     &RunDump},
    {"make-dex",
     "DATABASE FILE.csv --out FILE.DEX",
     "a DEX file from a CSV file, such as an edited dump",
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
     {.options = {"--out"}, .required = {"--out"}, .minOperands = 2, .maxOperands = 2},
     &RunMakeDex},
    {"diff",
     "OLD NEW --out FILE.DEX",
     "the DEX file that turns database OLD into NEW",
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
     {.options = {"--out"}, .required = {"--out"}, .minOperands = 2, .maxOperands = 2},
     &RunDiff},
    {"associate",
     "[--remove]",
     "make DEX files open with kalvoreth (Windows)",
     "Windows only. For the current user (no administrator's rights needed), makes\n"
     "a double-click on a DEX file run kalvoreth.exe -PX on it, so that the window\n"
     "stays until a key is pressed, and adds Preview to its menu, which runs\n"
     "kalvoreth-db.exe preview --svg FILE.DEX.svg beside it. Both programs must lie\n"
     "in one folder, where they stay. --remove takes the association back.\n",
     {.flags = {"--remove"}, .maxOperands = 0},
     &RunAssociate},
};

}  // namespace

// The span points into the static table, so it and pointers to its entries stay valid while the
// program runs normally. The rules hold vectors, which are filled when the program starts, not at
// compile time; code that runs during the start-up of another source file must not count on the
// table being ready. The order of the entries is visible to the user through the usage text, while
// lookup by name does not depend on it as long as names differ.
std::span<const Command> CommandTable() { return kCommands; }

// Returns a pointer into the table, which the caller must not free, or null when no entry has that
// name. RunCommand takes a reference, so null has to be dealt with before calling it. Unlike
// database stems, command names are matched in their exact case: "list" is found, "LIST" is not.
const Command* FindCommand(std::string_view name) {
  // Compares the whole name with one entry after another and stops at the first match: "undo" is
  // compared with status, set-dir, restore and history before it matches. A shortened name such as
  // "dif" finds nothing, and neither does an empty one, since no entry has an empty name. Were a
  // new entry to reuse a name, the later of the two could not be reached from here.
  const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [&](const Command& command) { return name == command.name; });
  // find_if reports a miss as the position one past the last entry, which must not be read, so it
  // is turned into null, which callers can test.
  return found == std::end(kCommands) ? nullptr : found;
}

// Gives back the usage status when the words break the entry's rules, otherwise whatever status
// the command's function returns. Nothing is caught here, so an exception from the command goes on
// to the caller. For "list" with the words "waypoint" and "--json", parsing finds one operand,
// which the limits of 1 and 1 allow, and one known flag, so RunList is called. For "restore" with
// "airport" and "--all", parsing refuses the pair, RunRestore is not called and the result is 64.
int RunCommand(const Command& command, std::span<const std::string> words,
               const std::optional<std::string>& simulatorDirectory, platform::Platform& os) {
  // The name is passed only to begin the message that Parse prints when it refuses. The result
  // holds its own copies of the words, so it does not depend on `words` afterwards. Parse learns
  // which switches exist from flags and options alone; required, numbers and choices only add
  // conditions. That is why the entries of make-dex and diff list "--out" under both options and
  // required: under required alone, the switch itself would be refused as unknown. An entry that
  // sets no maxOperands, such as extract, takes as many operands as are given.
  std::optional<CommandArguments> arguments = CommandArguments::Parse(command.name, words, command.rules, os);
  // Parse has already printed the reason on standard error, so no message is added here. Returning
  // before the call below means that a wrong command line leaves everything as it was: the
  // command's function has not started, so no file has been opened or changed by it.
  if (!arguments) return kUsageStatus;
  // The parsed arguments are moved, since `arguments` is not used again; the simulator directory
  // is copied, so the caller keeps its own, and `os` is held by reference and must outlive the
  // call. The context is a temporary that lasts until the function returns, so a command must not
  // keep a reference or pointer to it for later. Its members are set by position, so the order
  // here must follow their order in CommandContext.
  return command.run(CommandContext{std::move(*arguments), simulatorDirectory, os});
}
