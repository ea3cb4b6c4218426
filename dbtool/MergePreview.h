#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DbLib/ZelDb.h"
#include "MergeLib/RecordSizeUpdate.h"
#include "MergeLib/RunwayKeyMatching.h"
#include "common/LocatedException.h"
#include "dbtool/PositionGrid.h"
#include "dbtool/RecordPositions.h"
#include "platform/Platform.h"

// The switches of kalvoreth that change what a merge does (-1 sets both).
struct MergeSwitches {
  bool updateSizes = false;   // -S
  bool matchRunways = false;  // -R
};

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

// Runs DEX files through the merge's own steps as one run of kalvoreth would, in order, on
// in-memory copies of their databases and of the DEX files that -S and -R rewrite: each file
// sees them as the files before it left them. Changes nothing on disk and prints nothing.
// Needs the installation's archives open; keeps every database a file touched until it goes.
class MergePreview {
 public:
  MergePreview(MergeSwitches switches, MapDetail detail, platform::Platform& os = platform::Default());

  // Returns what DEX file `name` would do after the files previewed before it. An error the
  // run would stop at is recorded in the result, and every later file is then not reached.
  DexPreview Preview(const std::string& name);

 private:
  // The steps of one merge, in the order the merge takes them; raises where it would.
  void Run(const std::string& name, DexPreview& preview);
  // Opens DEX file `name` into `dex` as the run would find it now: as an earlier -S or -R of
  // this run rewrote it, else from the disk.
  void OpenDex(const std::string& name, ZelDb& dex);
  // Keeps the bytes the run would rewrite DEX database `dex`'s file with.
  void KeepRewritten(ZelDb& dex);
  // Returns database file `relativePath` as the run would find it now: as merged by an earlier
  // file, else loaded through the search list (a loose file in DATABASE first).
  ZelDb& Database(const std::string& relativePath);
  // Replaces `relativePath`'s database by what the merge writes and a later step reads back:
  // sorted, from the file's bytes. Returns the stored database.
  const ZelDb& StoreMerged(const std::string& relativePath, ZelDb& merged);
  // Opens `bytes` as database file `relativePath`.
  std::unique_ptr<ZelDb> OpenFromBytes(const std::vector<std::byte>& bytes, const std::string& relativePath);

  MergeSwitches switches_;
  MapDetail detail_;
  platform::Platform& os_;
  bool stopped_ = false;
  // By upper-case path relative to the simulator directory.
  std::map<std::string, std::unique_ptr<ZelDb>> databases_;
  // The DEX files -S or -R would have rewritten, by their image's name.
  std::map<std::string, std::vector<std::byte>> rewrittenDex_;
};
