#include "MergeLib/MergeAhead.h"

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
  const auto mergeAndSort = [this] {
    const MessageSink::Holding hold(held_);
    try {
      MergeListener unheard;
      ApplyDexMerge(merge_, unheard);
    } catch (...) {
      failed_ = true;
    }
  };
  try {
    merging_ = std::async(std::launch::async, mergeAndSort);
  } catch (const std::system_error&) {
    // No thread to be had: Finish makes it.
    merging_ = std::async(std::launch::deferred, mergeAndSort);
  }
}

MergeAhead::~MergeAhead() { Finish(); }

void MergeAhead::Finish() {
  if (merging_.valid()) merging_.get();
}

bool MergeAhead::MustBeRemade(const KnownDatabase& packed, platform::Platform& os) const {
  if (failed_) return true;
  const std::vector<std::string> packedFiles = packed.PackedFiles();
  for (const std::string& read :
       {merge_.relativePath, merge_.dex->GetTemplatePath(), merge_.target->GetTemplatePath()}) {
    const std::string name = os.ToUpper(read);
    for (const std::string& file : packedFiles)
      if (os.ToUpper(file) == name) return true;
    if (OpenPodHolds(packed.ArchivePath(), read, os)) return true;
  }
  return false;
}

OpenedMerge MergeAhead::Take() {
  Finish();
  MessageSink::Instance().Release(held_);
  held_.clear();
  return std::move(merge_);
}
