#include "MergeLib/DexMerger.h"

#include <memory>
#include <optional>
#include <utility>

#include "MergeLib/DiskWorkspace.h"
#include "MergeLib/KnownDatabases.h"
#include "MergeLib/MergeAhead.h"
#include "MergeLib/MergeSequence.h"
#include "MergeLib/PodRebuild.h"
#include "PodLib/InstallationLayout.h"
#include "PodLib/PodList.h"
#include "PodLib/SimulatorDirectory.h"
#include "common/MessageSink.h"
#include "common/Raise.h"

DexMerger::DexMerger(std::vector<std::string> switches, std::vector<std::string> dexFiles, platform::Platform& os)
    : os_(os), recorder_(std::move(switches), std::move(dexFiles), os) {}

void DexMerger::Setup() {
  FindSimulatorDirectory(nullptr, os_);
  if (!lock_) lock_ = InstallationLock::Take(platform::LockKind::kExclusive, "kalvoreth", os_);
  OpenKnownArchives(os_);
  const std::string database = GetSimulatorDirectory() + std::string(kDatabaseFolder);
  if (!os_.Exists(database)) {
    if (const platform::Status status = os_.MakeDirectory(database); status != platform::kOk)
      RAISE(status, "Unable to create DATABASE directory");
  } else if (!os_.IsDirectory(database)) {
    RAISE(errors::kDatabaseNotDirectory, "DATABASE is not a directory");
  }
}

void DexMerger::MergeDex(const std::string& name, const MergeOptions& options, const std::string* next) {
  removeAfterPacking = !options.keepFiles;
  DiskWorkspace workspace(os_);
  std::optional<OpenedMerge> made;
  if (ahead_ != nullptr && ahead_->Name() == name) made = ahead_->Take();
  ahead_.reset();
  if (!made) {
    MergeListener unheard;
    made = OpenDexMerge(name, options, workspace, unheard);
    ApplyDexMerge(*made, unheard);
  }
  // Returns with the databases released: the archive is packed without them in memory.
  const MergedDatabase merged = WriteDexMerge(std::move(*made), workspace);
  const KnownDatabase* known = merged.known;
  if (known != nullptr) {
    // The next file is read now and merged while this archive is packed, which leaves the
    // other processor idle otherwise. -S and -R rewrite DEX files: their merges wait their turn.
    std::unique_ptr<MergeAhead> ahead;
    if (next != nullptr && !options.updateSizes && !options.matchRunways)
      ahead = std::make_unique<MergeAhead>(*next, workspace);
    RunPodStep(*known, removeAfterPacking ? AfterPacking::kRemoveFiles : AfterPacking::kKeepFiles, os_);
    MessageSink::Flush();
    // Asked while the archives it read from are open; its merge goes on while this one's
    // archive is put in place.
    if (ahead != nullptr && !ahead->ReadWhatPackingChanges(*known, os_)) ahead_ = std::move(ahead);
  }
  CloseAllPods();
  MessageSink& messages = MessageSink::Instance();
  if (known != nullptr) {
    recorder_.BeforeSwap(*known);
    ReplacePod(*known, os_);
    recorder_.AfterSwap(merged.changes);
  } else {
    // No archive holds this database, so none is rebuilt, moved or deleted.
    messages.Print("%s is not packed into any archive; the merged file stays in DATABASE\n",
                   merged.changes.database.c_str());
  }
  messages.Print("Database merge successful!\n");
  MessageSink::Flush();
}

void DexMerger::EndRun(const RunEnding& ending) { recorder_.End(ending); }
