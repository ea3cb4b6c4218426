#pragma once

#include <vector>

#include "DbLib/ZelDb.h"

struct KnownDatabase;
struct RecordSizeChange;
struct RunwayKeyChange;

// Hears, step by step, what one merge finds and does, so that a caller can tell how far a
// merge got when it stops: each call comes before the step goes on, and what it was told holds
// even when the step then raises. Ignores everything unless a subclass listens.
class MergeListener {
 public:
  virtual ~MergeListener() = default;

  // The DEX file was opened as `dex`; each step that reads it opens it afresh.
  virtual void DexOpened(const ZelDb& /*dex*/) {}
  // -S brings the DEX file's records from one size to the other.
  virtual void RecordSizeFitted(const RecordSizeChange& /*change*/) {}
  // -R gave DEX runways the database's keys (`changes`, in order; empty when none differed).
  virtual void RunwayKeysAdopted(const std::vector<RunwayKeyChange>& /*changes*/) {}
  // The merge is about to change `target`, opened and checked; `known` is the database of the
  // eight that it is, or null.
  virtual void MergeStarting(const ZelDb& /*target*/, const KnownDatabase* /*known*/) {}
  // The merge made `change` (as ZelDb::Merge tells its observer).
  virtual void RecordChanged(MergeChange /*change*/, const ZelDbRecord& /*record*/) {}
};
