#include "MergeLib/RunRecorder.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::size_t kRunsKept = 10;

}  // namespace

RunRecorder::RunRecorder(std::vector<std::string> switches, std::vector<std::string> dexFiles,
                         platform::Platform& os)
    : history_(os), record_{os.NowUtc(), std::move(switches), std::move(dexFiles), {}, {}} {}

void RunRecorder::BeforeSwap(const KnownDatabase& database) {
  if (std::find(kept_.begin(), kept_.end(), &database) != kept_.end()) return;
  if (!number_) {
    number_ = history_.BeginRun();
    history_.WriteRecord(*number_, record_);
  }
  history_.KeepArchive(*number_, database);
  kept_.push_back(&database);
}

void RunRecorder::AfterSwap(const DatabaseChanges& changes) {
  record_.Add(changes);
  history_.WriteRecord(*number_, record_);
}

void RunRecorder::End(const RunEnding& ending) {
  if (!number_) return;
  record_.ending = ending;
  history_.WriteRecord(*number_, record_);
  history_.KeepNewest(kRunsKept);
}
