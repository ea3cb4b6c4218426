#pragma once

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "MergeLib/MergeSequence.h"
#include "MergeLib/MergeWorkspace.h"
#include "platform/Platform.h"

struct KnownDatabase;

// What a merge changes on disk that a later merge may read: the database file it writes
// (relative to the simulator directory, e.g. DATABASE\AIRPORT.DBD; empty once written), and the
// database whose archive it rebuilds, packing and removing its files, null for none.
struct MergeFootprint {
  std::string written;
  const KnownDatabase* rebuilt = nullptr;
};

// A later DEX file's merge, made while the merges before it finish: read at once on the calling
// thread, then merged and sorted on a thread of its own, which then begins its index step
// (BeginIndexStep), its progress lines held back until the run takes it. A merge that fails
// here, or that read what a merge before its turn changes, is not taken: the run makes it again
// at its turn, so that what the run prints, writes and raises is what merging one file after
// another gives.
class MergeAhead {
 public:
  // Reads DEX file `name` through `workspace` (OpenDexFile; -S and -R rewrite the DEX, so they
  // are not for this), then its database (OpenMergeTarget), unless one of `before`, the merges
  // between now and its turn, changes what it reads; then begins the merge, the sort and the
  // index files' making, which need no file. The index files bear the time of this call. Asked
  // while the archives it reads from are open. Raises nothing.
  MergeAhead(std::string name, MergeWorkspace& workspace, const std::vector<MergeFootprint>& before);
  // Waits for the merge under way; one not begun is not made.
  ~MergeAhead();
  MergeAhead(const MergeAhead&) = delete;
  MergeAhead& operator=(const MergeAhead&) = delete;

  const std::string& Name() const { return name_; }
  // What the merge will change once written, when its DEX file could be read.
  const std::optional<MergeFootprint>& Footprint() const { return footprint_; }
  // Waits for the merge and the sort, then prints the held lines and returns the merge, to be
  // written; nothing, printing nothing, when it failed or was not begun. Once.
  std::optional<OpenedMerge> Take();

 private:
  // Tells whether it read a file that one of `before` writes, packs or removes, or that the
  // archive one of them rebuilds holds now: read at its turn, such a file could read otherwise.
  bool ReadWhatChanges(const std::vector<MergeFootprint>& before, platform::Platform& os) const;

  std::string name_;
  std::optional<MergeFootprint> footprint_;  // set once its DEX file is read and checked
  std::vector<std::string> files_;           // the files read from the simulator directory, relative
  std::string held_;                         // the merge's progress lines
  bool failed_ = false;                      // set by the merge's thread, read once it is finished
  OpenedMerge merge_;
  std::future<void> merging_;  // last: begun once everything it uses exists
};
