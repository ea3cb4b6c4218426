#include "dbtool/preview/RunTargets.h"

#include <algorithm>

#include "DbLib/ZelDb.h"
#include "PodLib/FileImage.h"
#include "PodLib/InstallationLayout.h"
#include "common/LocatedException.h"

namespace {

// Returns the upper-case path of the database DEX file `name` merges into, as the merge reads
// the file; none when it cannot be read now.
std::optional<std::string> TargetOf(const std::string& name, platform::Platform& os) {
  ZelDb dex(os);
  try {
    FileImage image(os);
    image.Open(name);
    dex.Open(image);
  } catch (const LocatedException&) {
    // Reported only where the run reaches the file and the merge raises it; until then the
    // file counts as needing every database.
    return std::nullopt;
  }
  return os.ToUpper(InDatabaseFolder(dex.GetHeader()->GetName()));
}

}  // namespace

RunTargets::RunTargets(std::span<const std::string> dexFiles, platform::Platform& os) : os_(os) {
  for (const std::string& name : dexFiles) targets_.push_back(TargetOf(name, os));
}

bool RunTargets::MergedIntoAfter(std::size_t index, const std::string& relativePath) const {
  const std::string path = os_.ToUpper(relativePath);
  return std::any_of(targets_.begin() + static_cast<std::ptrdiff_t>(std::min(index + 1, targets_.size())),
                     targets_.end(),
                     [&](const std::optional<std::string>& target) { return !target || *target == path; });
}
