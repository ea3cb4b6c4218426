#pragma once

#include <future>
#include <string>

#include "MergeLib/MergeSequence.h"
#include "MergeLib/MergeWorkspace.h"
#include "platform/Platform.h"

struct KnownDatabase;

// The next DEX file's merge, made while the archive before it is packed: read at once on the
// calling thread, then merged and sorted on a thread of its own, its progress lines held back
// until the run takes it. A merge that fails here, or that read what rebuilding the archive
// before it changes, is not taken: the run makes it again at its turn, so that what the run
// prints, writes and raises is what merging one file after another gives.
class MergeAhead {
 public:
  // Reads DEX file `name` and its database through `workspace` (OpenDexMerge without -S or -R,
  // which rewrite the DEX), then begins the merge and the sort. Raises nothing.
  MergeAhead(std::string name, MergeWorkspace& workspace);
  // Waits for the merge under way.
  ~MergeAhead();
  MergeAhead(const MergeAhead&) = delete;
  MergeAhead& operator=(const MergeAhead&) = delete;

  const std::string& Name() const { return name_; }
  // Waits until the merge and the sort are done; the files read then stay as they were read
  // whatever changes on disk.
  void Finish();
  // Tells, once finished, whether the merge is to be made again at its turn: it failed, or it
  // read a file that `packed`'s archive holds or that packing it may remove or write.
  bool MustBeRemade(const KnownDatabase& packed, platform::Platform& os) const;
  // Prints the held lines and returns the merge, merged and sorted, to be written. Once, when
  // finished and not to be made again.
  OpenedMerge Take();

 private:
  std::string name_;
  std::string held_;     // the merge's progress lines
  bool failed_ = false;  // set by the merge's thread, read once it is finished
  OpenedMerge merge_;
  std::future<void> merging_;  // last: begun once everything it uses exists
};
