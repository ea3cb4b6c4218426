/*
 * Compares the record size in a DEX file's header with its template's and, only when they differ,
 * resizes the records in memory before the workspace rewrites the file.
 */
#include "MergeLib/RecordSizeUpdate.h"

#include "DbLib/ZelDb.h"
#include "MergeLib/MergeListener.h"
#include "MergeLib/MergeWorkspace.h"
#include "common/MessageSink.h"

bool UpdateRecordSize(const std::string& name, MergeWorkspace& workspace, MergeListener& listener) {
  ZelDb dex(workspace.Os());
  workspace.OpenDex(name, dex);
  listener.DexOpened(dex);
  // Copied before ExpandRecordSize runs, so the listener and the message report the sizes as
  // found.
  const RecordSizeChange change{dex.GetHeader()->GetRecordSize(), dex.GetTemplate().GetRecordSize()};
  if (change.from == change.to) return false;
  dex.ExpandRecordSize();
  listener.RecordSizeFitted(change);
  workspace.RewriteDex(name, dex);
  MessageSink::Instance().Print("Modified record size of %s from %i to %i bytes\n", name.c_str(), change.from,
                                change.to);
  return true;
}
