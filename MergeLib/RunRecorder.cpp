#include "MergeLib/RunRecorder.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::size_t kRunsKept = 10;
// The record only reports on a run; the kept archives are what undo needs. A killed run
// leaves its record as far as it got; a power cut may lose what the run wrote of it since its
// start, which saves a flush to stable storage at each swap. The end makes it durable.
constexpr Durability kWhileRunning = Durability::kKill;

}  // namespace

RunRecorder::RunRecorder(std::vector<std::string> switches, std::vector<std::string> dexFiles,
                         platform::Platform& os)
    : history_(os), record_{os.NowUtc(), std::move(switches), std::move(dexFiles), {}, {}} {}

void RunRecorder::BeforeSwap(const KnownDatabase& database) {
  if (std::find(kept_.begin(), kept_.end(), &database) != kept_.end()) return;
  if (!number_) {
    number_ = history_.BeginRun();
    history_.WriteRecord(*number_, record_, kWhileRunning);
  }
  history_.KeepArchive(*number_, database);
  kept_.push_back(&database);
}

void RunRecorder::AfterSwap(const DatabaseChanges& changes) {
  record_.Add(changes);
  history_.WriteRecord(*number_, record_, kWhileRunning);
}

void RunRecorder::End(const RunEnding& ending) {
  if (!number_) return;
  record_.ending = ending;
  history_.WriteRecord(*number_, record_, Durability::kPowerCut);
  history_.KeepNewest(kRunsKept);
}
