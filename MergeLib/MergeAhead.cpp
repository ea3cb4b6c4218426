#include "MergeLib/MergeAhead.h"

#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "DbLib/ZelDb.h"
#include "MergeLib/KnownDatabases.h"
#include "MergeLib/MergeListener.h"
#include "MergeLib/MergeOptions.h"
#include "PodLib/PodList.h"
#include "common/MessageSink.h"

MergeAhead::MergeAhead(std::string name, MergeWorkspace& workspace) : name_(std::move(name)) {
  // Whatever stops the merge here stops it again at its turn, which raises it then.
  try {
    const MessageSink::Holding hold(held_);
    MergeListener unheard;
    merge_ = OpenDexMerge(name_, MergeOptions{}, workspace, unheard);
  } catch (...) {
    failed_ = true;
    return;
  }
  read_ = {merge_.relativePath, merge_.dex->GetTemplatePath(), merge_.target->GetTemplatePath()};
  const auto timeStamp = static_cast<std::int32_t>(workspace.Os().NowUtc());
  // Begun as soon as the merge is sorted, the index files are mostly made when the run takes it.
  const auto mergeAndSort = [this, timeStamp, &os = workspace.Os()] {
    const MessageSink::Holding hold(held_);
    try {
      MergeListener unheard;
      ApplyDexMerge(merge_, unheard);
      BeginIndexStep(merge_, timeStamp, os);
    } catch (...) {
      failed_ = true;
    }
  };
  try {
    merging_ = std::async(std::launch::async, mergeAndSort);
  } catch (const std::system_error&) {
    // No thread to be had: Take makes it.
    merging_ = std::async(std::launch::deferred, mergeAndSort);
  }
}

// A future of std::async waits for its thread as it goes, merging_ first of the members.
MergeAhead::~MergeAhead() = default;

bool MergeAhead::ReadWhatPackingChanges(const KnownDatabase& packed, platform::Platform& os) const {
  const std::vector<std::string> packedFiles = packed.PackedFiles();
  for (const std::string& read : read_) {
    const std::string name = os.ToUpper(read);
    for (const std::string& file : packedFiles)
      if (os.ToUpper(file) == name) return true;
    if (OpenPodHolds(packed.ArchivePath(), read, os)) return true;
  }
  return false;
}

std::optional<OpenedMerge> MergeAhead::Take() {
  if (merging_.valid()) merging_.get();
  if (failed_) return std::nullopt;
  MessageSink::Instance().Release(held_);
  held_.clear();
  return std::move(merge_);
}
