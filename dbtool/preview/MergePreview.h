#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "DbLib/ZelDb.h"
#include "MergeLib/MergeOptions.h"
#include "MergeLib/RecordSizeUpdate.h"
#include "MergeLib/RunwayKeyMatching.h"
#include "common/LocatedException.h"
#include "dbtool/preview/PositionGrid.h"
#include "dbtool/preview/RecordPositions.h"
#include "platform/Platform.h"

// One record change, as the merge's progress line reports it.
struct PreviewedChange {
  MergeChange change;
  std::string key;                   // the record's field 0 as text
  std::optional<GeoPoint> position;  // where the record lies; none for kAlreadyDeleted
};

// What one DEX file of a run would do.
struct DexPreview {
  std::string dex;                             // the name as given
  bool reached = false;                        // false once an earlier file stopped the run
  std::string database;                        // as the DEX header names it; "" when it was not read
  std::optional<RecordSizeChange> recordSize;  // -S would rewrite the file
  std::vector<RunwayKeyChange> runwayKeys;     // -R would rewrite the file with these keys
  std::vector<PreviewedChange> changes;        // in the merge's order
  bool hasPositions = false;                   // the database has coordinate fields
  // The database's records before this file, when the preview keeps them (MapDetail::kMap).
  std::optional<PositionGrid> existing;
  std::optional<LocatedException> error;  // where the run would stop

  int Count(MergeChange change) const;
};

// Whether previews keep the databases' records for a map.
enum class MapDetail { kNone, kMap };

// Runs DEX files `dexFiles` through the merge's own sequence (MergeDexFile) as one run of
// kalvoreth would, in order, on in-memory copies of their databases and of the DEX files that
// -S and -R rewrite (PreviewWorkspace): each file sees them as the files before it left them.
// Returns what each file would do, in order. An error the run would stop at is recorded in the
// file's result, and every later file is then not reached. Changes nothing on disk and prints
// nothing. Needs the installation's archives open; keeps a database in memory only while a
// later file merges into it (RunTargets).
std::vector<DexPreview> PreviewRun(std::span<const std::string> dexFiles, const MergeOptions& options,
                                   MapDetail detail, platform::Platform& os = platform::Default());
