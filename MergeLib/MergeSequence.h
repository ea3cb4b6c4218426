#pragma once

#include <string>

#include "MergeLib/MergeListener.h"
#include "MergeLib/MergeOptions.h"
#include "MergeLib/MergeWorkspace.h"
#include "MergeLib/RunRecord.h"

struct KnownDatabase;

// What one merge did to its database.
struct MergedDatabase {
  const KnownDatabase* known;  // the database of the eight; null for one that no archive packs
  DatabaseChanges changes;     // named by the stem, or by the DEX header's name when `known` is null
};

// Carries DEX file `name` through the steps of one merge, in the order kalvoreth takes them:
// -S (UpdateRecordSize) and -R (MatchRunwayKeys) as `options` ask, the record-size checks of
// the DEX file and of its database, the merge, the sort, writing the merged database and its
// index step. Reads and writes only through `workspace`, prints the merge's progress lines and
// tells `listener` what it does. Raises where the merge stops. Packing the archive is not a
// step of this: only a run on disk does it (DexMerger).
MergedDatabase MergeDexFile(const std::string& name, const MergeOptions& options, MergeWorkspace& workspace,
                            MergeListener& listener);
