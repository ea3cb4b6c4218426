#pragma once

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "MergeLib/MergeSequence.h"
#include "MergeLib/MergeWorkspace.h"
#include "platform/Platform.h"

struct KnownDatabase;

// The next DEX file's merge, made while the archive before it is packed and put in place: read
// at once on the calling thread, then merged and sorted on a thread of its own, which then
// begins its index step (BeginIndexStep), its progress lines held back until the run takes it. A merge that fails here, or that read what rebuilding
// the archive before it changes, is not taken: the run makes it again at its turn, so that what
// the run prints, writes and raises is what merging one file after another gives.
class MergeAhead {
 public:
  // Reads DEX file `name` and its database through `workspace` (OpenDexMerge without -S or -R,
  // which rewrite the DEX), then begins the merge, the sort and the index files' making, which
  // need no file; the index files bear the time of this call. Raises nothing.
  MergeAhead(std::string name, MergeWorkspace& workspace);
  // Waits for the merge under way; one not begun is not made.
  ~MergeAhead();
  MergeAhead(const MergeAhead&) = delete;
  MergeAhead& operator=(const MergeAhead&) = delete;

  const std::string& Name() const { return name_; }
  // Tells whether it read a file that `packed`'s archive holds, or that packing it may remove or
  // write: read once that archive is rebuilt and in place, such a file could read otherwise. Asked
  // while the archive is still open.
  bool ReadWhatPackingChanges(const KnownDatabase& packed, platform::Platform& os) const;
  // Waits for the merge and the sort, then prints the held lines and returns the merge, to be
  // written; nothing, printing nothing, when it failed. Once.
  std::optional<OpenedMerge> Take();

 private:
  std::string name_;
  std::vector<std::string> read_;  // the files read from the simulator directory, relative
  std::string held_;               // the merge's progress lines
  bool failed_ = false;            // set by the merge's thread, read once it is finished
  OpenedMerge merge_;
  std::future<void> merging_;  // last: begun once everything it uses exists
};
