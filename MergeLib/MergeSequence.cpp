#include "MergeLib/MergeSequence.h"

#include <memory>
#include <utility>

#include "MergeLib/KnownDatabases.h"
#include "MergeLib/RecordSizeUpdate.h"
#include "MergeLib/RunwayKeyMatching.h"
#include "PodLib/InstallationLayout.h"
#include "common/MessageSink.h"

MergedDatabase MergeDexFile(const std::string& name, const MergeOptions& options, MergeWorkspace& workspace,
                            MergeListener& listener) {
  OpenedMerge merge = OpenDexMerge(name, options, workspace, listener);
  ApplyDexMerge(merge, listener);
  return WriteDexMerge(std::move(merge), workspace);
}

OpenedMerge OpenDexMerge(const std::string& name, const MergeOptions& options, MergeWorkspace& workspace,
                         MergeListener& listener) {
  if (options.updateSizes) UpdateRecordSize(name, workspace, listener);
  if (options.matchRunways) MatchRunwayKeys(name, workspace, listener);
  // Each step's progress lines show when it ends; they are held back only within a step.
  MessageSink::Flush();
  OpenedMerge merge = OpenDexFile(name, workspace, listener);
  OpenMergeTarget(merge, workspace, listener);
  return merge;
}

OpenedMerge OpenDexFile(const std::string& name, MergeWorkspace& workspace, MergeListener& listener) {
  OpenedMerge merge;
  merge.dex = std::make_unique<ZelDb>(workspace.Os());
  ZelDb& dex = *merge.dex;
  workspace.OpenDex(name, dex);
  listener.DexOpened(dex);
  dex.CheckRecordSize();

  const std::string storedName = dex.GetHeader()->GetName();
  merge.relativePath = InDatabaseFolder(storedName);
  MessageSink::Instance().Print("Adding to database %s\n", merge.relativePath.c_str());
  const KnownDatabase* known = FindKnownDatabaseFile(workspace.Os().ToUpper(storedName));
  merge.merged = {known, {known != nullptr ? known->stem : storedName}};
  return merge;
}

void OpenMergeTarget(OpenedMerge& merge, MergeWorkspace& workspace, MergeListener& listener) {
  merge.target = workspace.Database(merge.relativePath);
  merge.target->CheckRecordSize();
  listener.MergeStarting(*merge.target, merge.merged.known);
}

void ApplyDexMerge(OpenedMerge& merge, MergeListener& listener) {
  DatabaseChanges& changes = merge.merged.changes;
  ZelDb& target = *merge.target;
  changes.recordsBefore = target.GetRecordCount();
  target.Merge(*merge.dex, [&](MergeChange change, const ZelDbRecord& record) {
    if (change == MergeChange::kAdded) ++changes.added;
    if (change == MergeChange::kReplaced) ++changes.replaced;
    if (change == MergeChange::kDeleted) ++changes.deleted;
    listener.RecordChanged(change, record);
  });
  changes.recordsAfter = target.GetRecordCount();
  // The DEX's records are merged; its template stays, for the records appended from it.
  merge.dex->Reset();
  target.Sort();
}

void BeginIndexStep(OpenedMerge& merge, std::int32_t timeStamp, platform::Platform& os) {
  const KnownDatabase* known = merge.merged.known;
  if (known == nullptr || known->indexStep == nullptr) return;
  merge.index = BeginIndexRebuild(*known->indexStep, *merge.target, timeStamp, os);
}

MergedDatabase WriteDexMerge(OpenedMerge&& merge, MergeWorkspace& workspace) {
  // The merge's lines show before the database is written; writing it prints none.
  MessageSink::Flush();
  const KnownDatabase* known = merge.merged.known;
  if (merge.index != nullptr) {
    // The index step reads the database to its end, so it goes before the database does, also
    // when a write raises.
    const std::shared_ptr<ZelDb> indexed = merge.target;
    const std::unique_ptr<IndexRebuild> index = std::move(merge.index);
    workspace.WriteMerged(merge.relativePath, std::move(merge.target), nullptr);
    index->Write();
  } else {
    // Handed over: in memory, what is written replaces the merged database.
    workspace.WriteMerged(merge.relativePath, std::move(merge.target),
                          known != nullptr ? known->indexStep : nullptr);
  }
  MessageSink::Flush();
  MergedDatabase merged = std::move(merge.merged);
  merge.dex.reset();
  return merged;
}
