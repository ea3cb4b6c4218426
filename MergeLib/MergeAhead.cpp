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

MergeAhead::MergeAhead(std::string name, MergeWorkspace& workspace, const std::vector<MergeFootprint>& before)
    : name_(std::move(name)) {
  platform::Platform& os = workspace.Os();
  // Whatever stops the merge here stops it again at its turn, which raises it then. A merge that
  // its turn could read otherwise is not begun, and its database is not read when the DEX file
  // alone shows that.
  try {
    const MessageSink::Holding hold(held_);
    MergeListener unheard;
    merge_ = OpenDexFile(name_, workspace, unheard);
    footprint_ = MergeFootprint{merge_.relativePath, merge_.merged.known};
    files_ = {merge_.relativePath, merge_.dex->GetTemplatePath()};
    if (!ReadWhatChanges(before, os)) {
      OpenMergeTarget(merge_, workspace, unheard);
      files_.push_back(merge_.target->GetTemplatePath());
    }
  } catch (...) {
    failed_ = true;
  }
  if (failed_ || merge_.target == nullptr || ReadWhatChanges(before, os)) {
    failed_ = true;
    merge_ = OpenedMerge{};  // not held until its turn, which reads it all again
    return;
  }
  const auto timeStamp = static_cast<std::int32_t>(os.NowUtc());
  // Begun as soon as the merge is sorted, the index files are mostly made when the run takes it.
  const auto mergeAndSort = [this, timeStamp, &os] {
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

bool MergeAhead::ReadWhatChanges(const std::vector<MergeFootprint>& before, platform::Platform& os) const {
  for (const MergeFootprint& change : before) {
    std::vector<std::string> changed;
    if (!change.written.empty()) changed.push_back(change.written);
    if (change.rebuilt != nullptr) {
      const std::vector<std::string> packed = change.rebuilt->PackedFiles();
      changed.insert(changed.end(), packed.begin(), packed.end());
    }
    for (const std::string& file : files_) {
      const std::string name = os.ToUpper(file);
      for (const std::string& other : changed)
        if (os.ToUpper(other) == name) return true;
      if (change.rebuilt != nullptr && OpenPodHolds(change.rebuilt->ArchivePath(), file, os)) return true;
    }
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
