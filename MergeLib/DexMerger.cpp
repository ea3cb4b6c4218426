#include "MergeLib/DexMerger.h"

#include <algorithm>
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
  // Taken before the archives are opened, so another run cannot replace them in between; later
  // calls keep the lock already held.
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

namespace {

// Files merged ahead of their turn: a large database after smaller ones is mostly merged and
// indexed by then. Each more holds one more database in memory.
constexpr std::size_t kMergedAhead = 3;

}  // namespace

void DexMerger::MergeDex(const std::string& name, const MergeOptions& options,
                         std::span<const std::string> following) {
  removeAfterPacking = !options.keepFiles;
  DiskWorkspace workspace(os_);
  std::optional<OpenedMerge> made;
  // Merges made ahead for other files than the ones this run went on with are not this one's.
  if (!ahead_.empty() && ahead_.front()->Name() != name) ahead_.clear();
  if (!ahead_.empty()) {
    made = ahead_.front()->Take();
    ahead_.pop_front();
  }
  if (!made) {
    MergeListener unheard;
    made = OpenDexMerge(name, options, workspace, unheard);
    ApplyDexMerge(*made, unheard);
  }
  // Returns with the databases released: the archive is packed without them in memory.
  const MergedDatabase merged = WriteDexMerge(std::move(*made), workspace);
  const KnownDatabase* known = merged.known;
  if (known != nullptr) {
    // The next files are read now and merged while this archive is packed, which leaves the
    // other processors idle otherwise. -S and -R rewrite DEX files: their merges wait their turn.
    if (!options.updateSizes && !options.matchRunways) MergeAheadOf(following, *known, workspace);
    RunPodStep(*known, removeAfterPacking ? AfterPacking::kRemoveFiles : AfterPacking::kKeepFiles, os_);
    MessageSink::Flush();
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

void DexMerger::MergeAheadOf(std::span<const std::string> following, const KnownDatabase& packing,
                             MergeWorkspace& workspace) {
  // Each is asked about what the merges before its turn change: this one's archive, then the
  // files merged ahead before it. One whose DEX file could not be read leaves the rest unknown.
  std::vector<MergeFootprint> before{{"", &packing}};
  for (std::size_t i = 0; i < std::min(kMergedAhead, following.size()); ++i) {
    if (i == ahead_.size()) ahead_.push_back(std::make_unique<MergeAhead>(following[i], workspace, before));
    const std::optional<MergeFootprint>& footprint = ahead_[i]->Footprint();
    if (!footprint) return;
    before.push_back(*footprint);
  }
}

void DexMerger::EndRun(const RunEnding& ending) { recorder_.End(ending); }
