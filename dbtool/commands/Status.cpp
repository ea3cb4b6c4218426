// kalvoreth-db status: what the installation holds of each database, and what needs attention.
#include <string>
#include <vector>

#include "PodLib/SimulatorDirectory.h"
#include "common/FormatText.h"
#include "common/MessageSink.h"
#include "dbtool/Commands.h"
#include "dbtool/Installation.h"
#include "dbtool/checks/DatabaseState.h"
#include "dbtool/text/IsoTime.h"
#include "dbtool/text/JsonWriter.h"
#include "dbtool/text/NumberText.h"

namespace {

std::string TimeText(const FileFacts& file) {
  return file.lastWriteTime ? IsoTime(*file.lastWriteTime) : "unknown";
}

// Returns the plain-language notes on what needs attention in the installation as a whole.
std::vector<std::string> InstallationNotes(platform::Platform& os) {
  std::vector<std::string> notes;
  if (DatabaseFolderIsBlocked(os))
    notes.emplace_back("DATABASE is not a directory: kalvoreth cannot run until it is moved away.");
  return notes;
}

// Returns the plain-language notes on whatever needs attention in `state`.
std::vector<std::string> Notes(const DatabaseState& state) {
  std::vector<std::string> notes;
  const char* stem = state.database->stem;
  const std::string archive = state.database->ArchivePath();
  // Begins with a space so it can be appended straight after a sentence, and is empty without a
  // backup, when there is nothing to put back.
  const std::string restore =
      state.backup ? FormatText(" 'kalvoreth-db restore %s' puts the backup back.", stem) : std::string();
  // A missing archive and an unreadable one exclude each other here: `archiveProblem` is looked at
  // only when the archive exists.
  if (!state.archive) {
    notes.push_back(FormatText("%s is missing: kalvoreth cannot run until it is back.%s", archive.c_str(),
                               restore.c_str()));
    // With the archive gone, the leftover may be of use, so this note says what it may hold. When
    // the archive is there, the check at the end says instead that the next merge removes the
    // leftover.
    if (state.leftover)
      notes.push_back(FormatText("%s may hold the new archive of an interrupted run.",
                                 state.database->NewArchivePath().c_str()));
  } else if (!state.archiveProblem.empty()) {
    notes.push_back(FormatText("%s cannot be read: %s", archive.c_str(), state.archiveProblem.c_str()));
  }
  const std::string databasePath = state.database->DatabasePath();
  // Only the database file itself is compared with the archive; other loose files are listed by
  // the callers but get no note. Both write times must be known, or there is nothing to compare.
  for (const FileFacts& file : state.loose) {
    if (file.path != databasePath || !state.archive || !file.lastWriteTime || !state.archive->lastWriteTime)
      continue;
    // Strictly newer: a file with the archive's own time gets no note.
    if (*file.lastWriteTime > *state.archive->lastWriteTime)
      notes.push_back(
          FormatText("%s is newer than %s: a merge stopped before packing. The next merge of %s packs it.%s",
                     file.path.c_str(), archive.c_str(), stem, restore.c_str()));
  }
  if (state.leftover && state.archive)
    notes.push_back(FormatText("%s was left by an interrupted run; the next merge of %s removes it.",
                               state.database->NewArchivePath().c_str(), stem));
  return notes;
}

// Names, for people, where the simulator directory came from.
std::string SourceText(const FoundDirectory& found) {
  // Text for a person: a chosen directory gets a phrase saying that it is now stored, while the
  // JSON writes origin and source under separate keys.
  switch (found.origin) {
    case DirectoryOrigin::kGiven:
      return "--dir";
    case DirectoryOrigin::kExplicit:
    case DirectoryOrigin::kStored:
      return found.source;
    case DirectoryOrigin::kChosen:
      return "your choice, now stored in " + found.source;
  }
  return {};
}

const char* OriginName(DirectoryOrigin origin) {
  switch (origin) {
    case DirectoryOrigin::kGiven:
      return "given";
    case DirectoryOrigin::kExplicit:
      return "explicit";
    case DirectoryOrigin::kStored:
      return "stored";
    case DirectoryOrigin::kChosen:
      return "chosen";
  }
  return "";
}

// Returns "process N (PROGRAM)" for a holder whose text names it, else "another run".
std::string HolderName(const LockHolder& holder) {
  if (holder.processId == 0) return "another run";
  return FormatText("process %u (%s)", holder.processId, holder.program.c_str());
}

// Prints the directory, the lock if a run is changing the installation, the table, the loose files
// and last the notes, which it works out for each database through Notes().
void PrintTable(const FoundDirectory& found, const std::vector<std::string>& installationNotes,
                const std::vector<DatabaseState>& states, const std::optional<LockHolder>& changing) {
  MessageSink::Instance().Print("Simulator directory: %s (from %s)\n", GetSimulatorDirectory().c_str(),
                                SourceText(found).c_str());
  if (changing)
    MessageSink::Instance().Print(
        "Being changed by %s: the files below are as found in the middle of its run.\n",
        HolderName(*changing).c_str());
  MessageSink::Instance().Print("\n");
  // The row format in the loop below must keep these widths, or the columns drift from their
  // headings.
  MessageSink::Instance().Print("%-9s %13s  %-19s %9s  %-19s  %5s  %s\n", "DATABASE", "ARCHIVE BYTES",
                                "ARCHIVE TIME", "RECORDS", "BACKUP", "LOOSE", "LEFTOVER");
  for (const DatabaseState& state : states) {
    // An absent part gets a word or a dash, so each row fills all seven columns. An archive
    // without a record count shows its size and time but "-" for the records.
    const std::string size =
        state.archive ? WithThousands(static_cast<std::int64_t>(state.archive->size)) : "missing";
    const std::string time = state.archive ? TimeText(*state.archive) : "-";
    const std::string records = state.records ? WithThousands(*state.records) : "-";
    const std::string backup = state.backup ? TimeText(*state.backup) : "none";
    const std::string loose = state.loose.empty() ? "-" : std::to_string(state.loose.size());
    const std::string leftover = state.leftover ? state.leftover->path : "-";
    MessageSink::Instance().Print("%-9s %13s  %-19s %9s  %-19s  %5s  %s\n", state.database->stem,
                                  size.c_str(), time.c_str(), records.c_str(), backup.c_str(), loose.c_str(),
                                  leftover.c_str());
  }

  // Set by the first database with loose files, so the heading is printed once, and not at all if
  // there are none.
  bool anyLoose = false;
  for (const DatabaseState& state : states) {
    if (state.loose.empty()) continue;
    if (!anyLoose)
      MessageSink::Instance().Print("\nLoose files in DATABASE, which shadow their archive's copies:\n");
    anyLoose = true;
    MessageSink::Instance().Print("  %-9s", state.database->stem);
    for (const FileFacts& file : state.loose) MessageSink::Instance().Print(" %s", file.path.c_str());
    MessageSink::Instance().Print("\n");
  }

  // A copy that starts with the notes on the installation as a whole, so those come before the
  // notes on single databases.
  std::vector<std::string> notes = installationNotes;
  for (const DatabaseState& state : states) {
    const std::vector<std::string> ofDatabase = Notes(state);
    notes.insert(notes.end(), ofDatabase.begin(), ofDatabase.end());
  }
  if (!notes.empty()) MessageSink::Instance().Print("\nNeeds attention:\n");
  for (const std::string& note : notes) MessageSink::Instance().Print("  - %s\n", note.c_str());
}

// Null means that there is no such file; an object whose time is null means that the file is there
// but its write time is unknown. `withSize` is true for the archive and false for the backup.
void WriteFile(JsonWriter& json, const std::optional<FileFacts>& file, bool withSize) {
  if (!file) {
    json.Null();
    return;
  }
  json.BeginObject();
  json.Key("path");
  json.String(file->path);
  if (withSize) {
    json.Key("size");
    json.Number(static_cast<std::int64_t>(file->size));
  }
  json.Key("time");
  if (file->lastWriteTime) {
    json.String(IsoTime(*file->lastWriteTime));
  } else {
    json.Null();
  }
  json.EndObject();
}

// Three cases: null when no run is changing the installation, an object with pid and program when
// the run is identified, and an object with both null when it is not.
void WriteLock(JsonWriter& json, const std::optional<LockHolder>& changing) {
  if (!changing) {
    json.Null();
    return;
  }
  json.BeginObject();
  json.Key("pid");
  if (changing->processId != 0) {
    json.Number(std::int64_t{changing->processId});
    json.Key("program");
    json.String(changing->program);
  } else {
    json.Null();
    json.Key("program");
    json.Null();
  }
  json.EndObject();
}

// Keeps apart the notes that the table joins: those on the installation stand at the top level,
// those on a database inside its own object.
void PrintJson(const FoundDirectory& found, const std::vector<std::string>& installationNotes,
               const std::vector<DatabaseState>& states, const std::optional<LockHolder>& changing) {
  JsonWriter json;
  json.BeginObject();
  json.Key("simulatorDirectory");
  json.String(GetSimulatorDirectory());
  json.Key("simulatorDirectoryOrigin");
  json.String(OriginName(found.origin));
  json.Key("simulatorDirectorySource");
  // For --dir the option name is written in place of `found.source`, as SourceText does.
  json.String(found.origin == DirectoryOrigin::kGiven ? "--dir" : found.source);
  json.Key("lock");
  WriteLock(json, changing);
  json.Key("notes");
  json.BeginArray();
  for (const std::string& note : installationNotes) json.String(note);
  json.EndArray();
  json.Key("databases");
  json.BeginArray();
  for (const DatabaseState& state : states) {
    json.BeginObject();
    json.Key("database");
    json.String(state.database->stem);
    json.Key("archive");
    WriteFile(json, state.archive, true);
    json.Key("records");
    // Tests for a count, not its value: zero records are written as 0 and an unknown count as
    // null.
    if (state.records) {
      json.Number(std::int64_t{*state.records});
    } else {
      json.Null();
    }
    json.Key("backup");
    WriteFile(json, state.backup, false);
    json.Key("loose");
    json.BeginArray();
    for (const FileFacts& file : state.loose) json.String(file.path);
    json.EndArray();
    json.Key("leftover");
    if (state.leftover) {
      json.String(state.leftover->path);
    } else {
      json.Null();
    }
    json.Key("notes");
    json.BeginArray();
    for (const std::string& note : Notes(state)) json.String(note);
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  MessageSink::Instance().Print("%s", json.TakeText().c_str());
}

}  // namespace

int RunStatus(const CommandContext& context) {
  const FoundDirectory found = FindSimulatorDirectoryOf(context);
  // Status never waits: while a run changes the installation, it says so and shows what it finds.
  std::optional<LockHolder> changing;
  // `changing` is filled in when a run is changing the installation. A lock taken here is held
  // until the function returns, which covers both inspecting and printing.
  const InstallationLock lock = InstallationLock::TakeSharedUnlessChanging(kDbToolName, context.os, changing);
  std::vector<DatabaseState> states;
  for (const KnownDatabase& database : KnownDatabases())
    states.push_back(DatabaseState::Inspect(database, context.os));
  const std::vector<std::string> installationNotes = InstallationNotes(context.os);
  if (context.arguments.Has("--json")) {
    PrintJson(found, installationNotes, states, changing);
  } else {
    PrintTable(found, installationNotes, states, changing);
  }
  // Success even when there are notes or a run is under way, so a script has to read the output to
  // learn of them.
  return kSuccessStatus;
}
