#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "MergeLib/IndexRebuild.h"
#include "MergeLib/MergeListener.h"
#include "MergeLib/MergeOptions.h"
#include "MergeLib/MergeWorkspace.h"
#include "MergeLib/RunRecord.h"

class ZelDb;
struct KnownDatabase;

// What one merge did to its database.
struct MergedDatabase {
  const KnownDatabase* known;  // the database of the eight; null for one that no archive packs
  DatabaseChanges changes;     // named by the stem, or by the DEX header's name when `known` is null
};

// One merge between its steps: the DEX file and its database read and checked, then merged and
// sorted, then written. Records appended to the target keep using the DEX's template, so `dex`
// outlives `target`, which outlives `index`, made from it.
struct OpenedMerge {
  std::unique_ptr<ZelDb> dex;
  std::shared_ptr<ZelDb> target;  // handed over when written
  std::string relativePath;       // the target's, e.g. DATABASE\AIRPORT.DBD
  MergedDatabase merged;
  std::unique_ptr<IndexRebuild> index;  // the index step, when begun before the write (BeginIndexStep)
};

// Carries DEX file `name` through the steps of one merge, in the order kalvoreth takes them:
// -S (UpdateRecordSize) and -R (MatchRunwayKeys) as `options` ask, the record-size checks of
// the DEX file and of its database, the merge, the sort, writing the merged database and its
// index step. Reads and writes only through `workspace`, prints the merge's progress lines and
// tells `listener` what it does. Raises where the merge stops. Packing the archive is not a
// step of this: only a run on disk does it (DexMerger). OpenDexMerge, ApplyDexMerge and
// WriteDexMerge below, one after another, are this.
MergedDatabase MergeDexFile(const std::string& name, const MergeOptions& options, MergeWorkspace& workspace,
                            MergeListener& listener);
// The steps up to the merge: all the reading (and with -S or -R, the rewriting) that it does.
// Without -S and -R, the two below, one after the other, are this.
OpenedMerge OpenDexMerge(const std::string& name, const MergeOptions& options, MergeWorkspace& workspace,
                         MergeListener& listener);
// Reads and checks the DEX file, and names the database it merges into.
OpenedMerge OpenDexFile(const std::string& name, MergeWorkspace& workspace, MergeListener& listener);
// Reads and checks that database.
void OpenMergeTarget(OpenedMerge& merge, MergeWorkspace& workspace, MergeListener& listener);
// The merge and the sort, in memory only: no file is read or written.
void ApplyDexMerge(OpenedMerge& merge, MergeListener& listener);
// For a run on disk: begins the index step of the merged and sorted database, its files made
// from here on, on threads of their own, stamped `timeStamp`, and written through `os` by
// WriteDexMerge once the database is. Nothing for a database without index files.
void BeginIndexStep(OpenedMerge& merge, std::int32_t timeStamp, platform::Platform& os);
// Writes the merged database and its index step; returns what the merge did, the databases
// released.
MergedDatabase WriteDexMerge(OpenedMerge&& merge, MergeWorkspace& workspace);
