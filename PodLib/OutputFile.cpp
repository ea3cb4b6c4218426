#include "PodLib/OutputFile.h"

#include <cassert>

#include "common/Raise.h"

OutputFile::OutputFile(platform::Platform& os) : os_(os) {}

OutputFile::~OutputFile() { Discard(); }

platform::Status OutputFile::Create(const std::string& targetPath) {
  Discard();
  target_ = targetPath;
  const std::string temporary = TemporaryPath(targetPath);
  platform::WriteHandle file = platform::kNoFile;
  if (const platform::Status status = os_.CreateForWriting(temporary, file); status != platform::kOk)
    return status;
  file_ = file;
  temporary_ = temporary;
  return platform::kOk;
}

void OutputFile::Write(std::span<const std::byte> bytes) {
  if (const platform::Status status = TryWrite(bytes); status != platform::kOk)
    RAISE(status, "Unable to write to %s", target_.c_str());
}

void OutputFile::Commit() {
  if (const platform::Status status = TryCommit(); status != platform::kOk)
    RAISE(status, "Unable to write to %s", target_.c_str());
}

platform::Status OutputFile::TryWrite(std::span<const std::byte> bytes) {
  assert(file_ != platform::kNoFile);
  if (bytes.empty()) return platform::kOk;
  const platform::Status status = os_.WriteAll(file_, bytes);
  if (status != platform::kOk) Discard();
  return status;
}

platform::Status OutputFile::TryCommit() {
  assert(file_ != platform::kNoFile);
  // The move makes the new content visible under the target's name, so it must be on stable
  // storage first: after a crash the target is then either the old file or the whole new one.
  if (const platform::Status status = os_.FlushToDisk(file_); status != platform::kOk) {
    Discard();
    return status;
  }
  const platform::WriteHandle file = file_;
  file_ = platform::kNoFile;  // gone whatever Close answers
  if (const platform::Status status = os_.Close(file); status != platform::kOk) {
    Discard();
    return status;
  }
  if (const platform::Status status = os_.MoveReplacing(temporary_, target_); status != platform::kOk) {
    Discard();
    return status;
  }
  temporary_.clear();
  return os_.FlushDirectoryOf(target_);
}

void OutputFile::Discard() {
  if (file_ != platform::kNoFile) (void)os_.Close(file_);
  file_ = platform::kNoFile;
  if (!temporary_.empty()) (void)os_.RemoveFile(temporary_);
  temporary_.clear();
}
