#include "MergeLib/ArchiveSwap.h"

#include <span>

#include "PodLib/OutputFile.h"
#include "common/Raise.h"

namespace {

// A read-only view of a whole file, unmapped when this goes.
class ScopedView {
 public:
  explicit ScopedView(platform::Platform& os) : os_(os) {}
  ~ScopedView() { os_.Unmap(view_); }
  ScopedView(const ScopedView&) = delete;
  ScopedView& operator=(const ScopedView&) = delete;
  [[nodiscard]] platform::Status Map(const std::string& path) { return os_.MapReadOnly(path, view_); }
  std::span<const std::byte> Bytes() const { return {view_.bytes, static_cast<std::size_t>(view_.size)}; }

 private:
  platform::Platform& os_;
  platform::FileView view_;  // bytes == nullptr until mapped
};

// Writes a copy of `archive` to `backup` as every output file is written: through a
// temporary, flushed, and moved into place only when whole. Returns the system's code.
platform::Status CopyArchive(const std::string& archive, const std::string& backup, platform::Platform& os) {
  ScopedView source(os);
  if (const platform::Status status = source.Map(archive); status != platform::kOk) return status;
  OutputFile copy(os);
  if (const platform::Status status = copy.Create(backup, Leftovers::kRemove); status != platform::kOk)
    return status;
  if (const platform::Status status = copy.TryWrite(source.Bytes()); status != platform::kOk) return status;
  return copy.TryCommit();
}

}  // namespace

void BackUpArchive(const std::string& archive, const std::string& backup, platform::Platform& os) {
  platform::Status status = os.MakeHardLink(archive, backup);
  if (status == platform::kOk) {
    status = os.FlushDirectoryOf(backup);
  } else if (status == platform::kErrorNotSupported) {
    status = CopyArchive(archive, backup, os);  // its commit flushes the directory
  }
  if (status != platform::kOk) RAISE(status, "Error renaming %s to %s", archive.c_str(), backup.c_str());
}

void SwapIntoPlace(const std::string& from, const std::string& to, platform::Platform& os) {
  platform::Status status = os.MoveReplacing(from, to);
  // Where both names already stand for one file (an interrupted undo puts back an archive
  // that is in place already), a POSIX rename, and Wine's, does nothing: `from` goes here.
  if (status == platform::kOk && os.Exists(from)) status = os.RemoveFile(from);
  if (status == platform::kOk) status = os.FlushDirectoryOf(to);
  if (status != platform::kOk) RAISE(status, "Error moving %s to %s", from.c_str(), to.c_str());
}
