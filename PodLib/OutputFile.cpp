#include "PodLib/OutputFile.h"

#include <algorithm>
#include <cassert>
#include <string_view>
#include <vector>

#include "common/Raise.h"

namespace {

constexpr std::string_view kTemporaryEnding = ".NEW";
// The numbers a temporary name may take; only a folder filled on purpose holds them all.
constexpr int kMostTemporaryNumbers = 100;

std::string TemporaryPath(const std::string& targetPath, int number) {
  return targetPath + "." + std::to_string(number) + std::string(kTemporaryEnding);
}

// Tells whether `name` is `targetName` followed by ".<number>.NEW", as TemporaryPath makes
// it, both upper case.
bool IsTemporaryName(std::string_view name, std::string_view targetName) {
  if (!name.starts_with(targetName) || !name.ends_with(kTemporaryEnding)) return false;
  name.remove_prefix(targetName.size());
  name.remove_suffix(kTemporaryEnding.size());
  if (name.size() < 2 || name[0] != '.' || name[1] == '0') return false;
  name.remove_prefix(1);
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

OutputFile::OutputFile(platform::Platform& os) : os_(os) {}

OutputFile::~OutputFile() { Discard(); }

platform::Status OutputFile::Create(const std::string& targetPath, Leftovers leftovers) {
  Discard();
  target_ = targetPath;
  if (leftovers == Leftovers::kRemove) {
    if (const platform::Status status = RemoveLeftovers(targetPath); status != platform::kOk) return status;
  }
  // The lowest free number: after a clean run the folder holds none of them, so the first
  // try succeeds and the names stay short.
  platform::Status status = platform::kOk;
  for (int number = 1; number <= kMostTemporaryNumbers; ++number) {
    const std::string temporary = TemporaryPath(targetPath, number);
    platform::WriteHandle file = platform::kNoFile;
    status = os_.CreateForWriting(temporary, file);
    if (status == platform::kErrorAlreadyExists) continue;
    if (status != platform::kOk) return status;
    file_ = file;
    temporary_ = temporary;
    written_ = 0;
    writeBackStart_ = 0;
    return platform::kOk;
  }
  return status;
}

void OutputFile::Write(std::span<const std::byte> bytes) {
  if (const platform::Status status = TryWrite(bytes); status != platform::kOk)
    RAISE(status, "Unable to write to %s", target_.c_str());
}

void OutputFile::Commit(Durability durability) {
  if (const platform::Status status = TryCommit(durability); status != platform::kOk)
    RAISE(status, "Unable to write to %s", target_.c_str());
}

platform::Status OutputFile::TryWrite(std::span<const std::byte> bytes) {
  assert(file_ != platform::kNoFile);
  for (std::size_t start = 0; start < bytes.size(); start += kWriteBackChunk) {
    const std::span<const std::byte> piece = bytes.subspan(start, std::min(kWriteBackChunk, bytes.size() - start));
    if (const platform::Status status = os_.WriteAll(file_, piece); status != platform::kOk) {
      Discard();
      return status;
    }
    written_ += piece.size();
    if (written_ - writeBackStart_ >= kWriteBackChunk) {
      os_.StartWriteBack(file_, writeBackStart_, written_ - writeBackStart_);
      writeBackStart_ = written_;
    }
  }
  return platform::kOk;
}

platform::Status OutputFile::TryCommit(Durability durability) {
  assert(file_ != platform::kNoFile);
  const bool flushed = durability == Durability::kPowerCut;
  // The move makes the new content visible under the target's name, so it must be on stable
  // storage first: after a crash the target is then either the old file or the whole new one.
  if (const platform::Status status = flushed ? os_.FlushToDisk(file_) : platform::kOk;
      status != platform::kOk) {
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
  return flushed ? os_.FlushDirectoryOf(target_) : platform::kOk;
}

platform::Status OutputFile::RemoveLeftovers(const std::string& targetPath) {
  const std::size_t separator = targetPath.find_last_of("\\/");
  // `prefix` ends in the separator, so that a file of the root stays in the root.
  const std::string prefix =
      separator == std::string::npos ? std::string() : targetPath.substr(0, separator + 1);
  const std::string directory = separator == std::string::npos ? std::string(".") : prefix;
  const std::string targetName = os_.ToUpper(std::string_view(targetPath).substr(prefix.size()));
  std::vector<std::string> names;
  if (const platform::Status status = os_.ListDirectory(directory, names); status != platform::kOk)
    return status;
  for (const std::string& name : names) {
    if (!IsTemporaryName(os_.ToUpper(name), targetName)) continue;
    if (const platform::Status status = os_.RemoveFile(prefix + name); status != platform::kOk) return status;
  }
  return platform::kOk;
}

void OutputFile::Discard() {
  if (file_ != platform::kNoFile) (void)os_.Close(file_);
  file_ = platform::kNoFile;
  if (!temporary_.empty()) (void)os_.RemoveFile(temporary_);
  temporary_.clear();
}
