#pragma once

#include <optional>
#include <string>
#include <vector>

#include "MergeLib/HistoryOfRuns.h"
#include "MergeLib/KnownDatabases.h"
#include "MergeLib/RunRecord.h"
#include "platform/Platform.h"

// Records one run of kalvoreth in the history of runs, as far as it gets. The first time an
// archive is about to be replaced, it makes the run's folder and writes the record; just
// before each swap it keeps the archive as it was before the run first changed it; after each
// swap, and at the end, it writes the record again. At the end it keeps only the newest ten
// runs. A run that replaces no archive leaves no trace. Every call is made while the run holds
// the installation lock exclusively, and raises as HistoryOfRuns does.
class RunRecorder {
 public:
  RunRecorder(std::vector<std::string> switches, std::vector<std::string> dexFiles, platform::Platform& os);

  // Keeps SYSTEM\<STEM>.POD of `database` in the run's folder, unless the run has kept it
  // already; the first time, makes the folder and writes the record first.
  void BeforeSwap(const KnownDatabase& database);
  // Adds one DEX file's `changes` to the record and writes it.
  void AfterSwap(const DatabaseChanges& changes);
  // Writes `ending` into the record, then removes all but the newest ten runs. Does nothing
  // when the run replaced no archive.
  void End(const RunEnding& ending);

 private:
  HistoryOfRuns history_;
  RunRecord record_;
  std::optional<std::uint32_t> number_;  // the run's number, once its folder is made
  std::vector<const KnownDatabase*> kept_;
};
