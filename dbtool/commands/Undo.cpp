// kalvoreth-db undo: puts back the archives as they were before the last run of kalvoreth, or
// before every run from a given one on.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "MergeLib/HistoryOfRuns.h"
#include "common/MessageSink.h"
#include "common/Raise.h"
#include "dbtool/Commands.h"
#include "dbtool/Installation.h"
#include "dbtool/checks/DatabaseState.h"
#include "dbtool/checks/ShadowingFiles.h"

namespace {

// Puts back every archive that run `number` replaced, each after what would shadow it, then
// removes the run. Each step leaves a whole archive in place, and the run stays in the history
// until its last archive is back, so an interrupted undo is finished by running it again.
void Undo(HistoryOfRuns& history, std::uint32_t number, platform::Platform& os) {
  MessageSink& messages = MessageSink::Instance();
  messages.Print("Undoing run %u\n", number);
  for (const KnownDatabase* database : history.KeptArchives(number)) {
    const DatabaseState state = DatabaseState::Inspect(*database, os);
    RemoveShadowingFiles(state, os);
    messages.Print("Restoring %s as it was before run %u\n", state.database->ArchivePath().c_str(), number);
    history.PutBackArchive(number, *database);
  }
  history.RemoveRun(number);
}

}  // namespace

int RunUndo(const CommandContext& context) {
  const std::optional<std::uint32_t> oldest = context.arguments.Number("--to");

  const InstallationLock lock = FindInstallation(context, platform::LockKind::kExclusive);
  HistoryOfRuns history(context.os);
  const std::vector<std::uint32_t> runs = history.Runs();
  if (runs.empty() || (oldest && std::find(runs.begin(), runs.end(), *oldest) == runs.end()))
    RAISE(errors::kNoRunToUndo, "No run to undo");
  const std::uint32_t last = oldest.value_or(runs.back());
  for (auto run = runs.rbegin(); run != runs.rend() && *run >= last; ++run) Undo(history, *run, context.os);
  return kSuccessStatus;
}
