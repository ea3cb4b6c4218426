// kalvoreth-db restore: puts back the archives from before the first merge, and empties the
// history of runs.
#include <string>
#include <vector>

#include "MergeLib/ArchiveSwap.h"
#include "MergeLib/HistoryOfRuns.h"
#include "PodLib/SimulatorDirectory.h"
#include "common/MessageSink.h"
#include "common/Raise.h"
#include "dbtool/Commands.h"
#include "dbtool/Installation.h"
#include "dbtool/checks/DatabaseState.h"
#include "dbtool/checks/ShadowingFiles.h"

namespace {

// Removes what shadows or would replace the archive, then swaps the backup in. Each step
// leaves a whole archive in place, so an interrupted restore is finished by running it again.
void Restore(const DatabaseState& state, platform::Platform& os) {
  RemoveShadowingFiles(state, os);
  MessageSink::Instance().Print("Restoring %s from %s\n", state.database->ArchivePath().c_str(),
                                state.database->BackupPath().c_str());
  SwapIntoPlace(GetSimulatorDirectory() + state.database->BackupPath(),
                GetSimulatorDirectory() + state.database->ArchivePath(), os);
}

}  // namespace

int RunRestore(const CommandContext& context) {
  const bool all = context.arguments.Has("--all");
  const InstallationLock lock = FindInstallation(context, platform::LockKind::kExclusive);
  // Every named database is checked before the first one changes.
  std::vector<DatabaseState> states;
  for (const KnownDatabase* database : context.arguments.Databases()) {
    DatabaseState state = DatabaseState::Inspect(*database, context.os);
    if (state.backup) {
      states.push_back(std::move(state));
    } else if (all) {
      MessageSink::Instance().Print("Skipping %s: never merged, no backup\n", database->stem);
    } else {
      RAISE(errors::kNoBackup, "No backup of %s",
            (GetSimulatorDirectory() + state.database->ArchivePath()).c_str());
    }
  }
  // Undoing a run after this would put back an archive made from the one replaced here.
  if (!states.empty()) {
    HistoryOfRuns history(context.os);
    if (const std::size_t runs = history.Runs().size(); runs > 0)
      MessageSink::Instance().Print("Emptying the history of runs (%zu %s)\n", runs,
                                    runs == 1 ? "run" : "runs");
    history.KeepNewest(0);
  }
  for (const DatabaseState& state : states) Restore(state, context.os);
  return kSuccessStatus;
}
