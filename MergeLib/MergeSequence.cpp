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
  if (options.updateSizes) UpdateRecordSize(name, workspace, listener);
  if (options.matchRunways) MatchRunwayKeys(name, workspace, listener);
  // Each step's progress lines show when it ends; they are held back only within a step.
  MessageSink::Flush();

  MessageSink& messages = MessageSink::Instance();
  // Made before the target: records appended to the target keep using the DEX's template, so
  // the DEX database must outlive it.
  ZelDb dex(workspace.Os());
  workspace.OpenDex(name, dex);
  listener.DexOpened(dex);
  dex.CheckRecordSize();

  const std::string storedName = dex.GetHeader()->GetName();
  const std::string relativePath = InDatabaseFolder(storedName);
  messages.Print("Adding to database %s\n", relativePath.c_str());
  const KnownDatabase* known = FindKnownDatabaseFile(workspace.Os().ToUpper(storedName));
  MergedDatabase merged{known, {known != nullptr ? known->stem : storedName}};
  DatabaseChanges& changes = merged.changes;

  std::shared_ptr<ZelDb> target = workspace.Database(relativePath);
  target->CheckRecordSize();
  listener.MergeStarting(*target, known);
  changes.recordsBefore = target->GetRecordCount();
  target->Merge(dex, [&](MergeChange change, const ZelDbRecord& record) {
    if (change == MergeChange::kAdded) ++changes.added;
    if (change == MergeChange::kReplaced) ++changes.replaced;
    if (change == MergeChange::kDeleted) ++changes.deleted;
    listener.RecordChanged(change, record);
  });
  changes.recordsAfter = target->GetRecordCount();
  // The DEX's records are merged; its template stays, for the records appended from it.
  dex.Reset();
  target->Sort();
  // The merge's lines show before the database is written; writing it prints none.
  MessageSink::Flush();
  // Handed over: in memory, what is written replaces the merged database.
  workspace.WriteMerged(relativePath, std::move(target), known != nullptr ? known->indexStep : nullptr);
  MessageSink::Flush();
  return merged;
}
