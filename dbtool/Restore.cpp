// kalvoreth-db restore: puts back the archives from before the first merge, and empties the
// history of runs.
#include <cstdio>
#include <string>
#include <vector>

#include "MergeLib/ArchiveSwap.h"
#include "MergeLib/HistoryOfRuns.h"
#include "PodLib/SimulatorDirectory.h"
#include "common/MessageSink.h"
#include "common/Raise.h"
#include "dbtool/CommandArguments.h"
#include "dbtool/Commands.h"
#include "dbtool/DatabaseState.h"
#include "dbtool/Installation.h"
#include "dbtool/ShadowingFiles.h"

namespace {

// Removes what shadows or would replace the archive, then swaps the backup in. Each step
// leaves a whole archive in place, so an interrupted restore is finished by running it again.
void Restore(const DatabaseState& state, platform::Platform& os) {
  RemoveShadowingFiles(state, os);
  MessageSink::Instance().Print("Restoring %s from %s\n", state.ArchivePath().c_str(), state.BackupPath().c_str());
  SwapIntoPlace(GetSimulatorDirectory() + state.BackupPath(), GetSimulatorDirectory() + state.ArchivePath(), os);
}

}  // namespace

int RunRestore(const CommandContext& context) {
  const std::optional<CommandArguments> arguments = CommandArguments::Parse(context, {.flags = {"--all"}});
  if (!arguments) return kUsageStatus;
  const bool all = arguments->Has("--all");
  if (all == !arguments->Operands().empty()) {
    std::fprintf(stderr, "kalvoreth-db restore: name the databases, or --all\n");
    return kUsageStatus;
  }
  std::vector<const KnownDatabase*> databases;
  for (const std::string& name : arguments->Operands()) {
    const KnownDatabase* database = DatabaseNamed(name, context.os);
    if (database == nullptr) {
      std::fprintf(stderr, "kalvoreth-db restore: no database %s\n", name.c_str());
      return kUsageStatus;
    }
    databases.push_back(database);
  }
  if (all)
    for (const KnownDatabase& database : KnownDatabases()) databases.push_back(&database);

  const InstallationLock lock = FindInstallation(context, platform::LockKind::kExclusive);
  // Every named database is checked before the first one changes.
  std::vector<DatabaseState> states;
  for (const KnownDatabase* database : databases) {
    DatabaseState state = DatabaseState::Inspect(*database, context.os);
    if (state.backup) {
      states.push_back(std::move(state));
    } else if (all) {
      MessageSink::Instance().Print("Skipping %s: never merged, no backup\n", database->stem);
    } else {
      RAISE(errors::kNoBackup, "No backup of %s", (GetSimulatorDirectory() + state.ArchivePath()).c_str());
    }
  }
  // Undoing a run after this would put back an archive made from the one replaced here.
  if (!states.empty()) {
    HistoryOfRuns history(context.os);
    if (const std::size_t runs = history.Runs().size(); runs > 0)
      MessageSink::Instance().Print("Emptying the history of runs (%zu %s)\n", runs, runs == 1 ? "run" : "runs");
    history.KeepNewest(0);
  }
  for (const DatabaseState& state : states) Restore(state, context.os);
  return kSuccessStatus;
}
