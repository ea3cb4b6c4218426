/*
 * Guards one installation with a lock on a file in the tools' folder, shared for readers and
 * exclusive for a run that changes things. Taking it makes the folder, tries the lock without
 * waiting and, if refused, either gives up or names the holder and waits. An exclusive holder's
 * process id and program travel as the file's text, which a refused run reads back for its notice.
 * The object owns the handle: moving hands it over, and destruction releases it.
 */
#include "MergeLib/InstallationLock.h"

#include <charconv>
#include <cstdio>
#include <utility>

#include "MergeLib/ToolState.h"
#include "common/MessageSink.h"
#include "common/Raise.h"

namespace {

constexpr std::string_view kLockFile = "LOCK";
// Far more than a process id and a program name take.
constexpr std::size_t kMostHolderText = 256;

// The file's text while a run holds it exclusively: "<process id> <program>\n".
std::string HolderText(std::string_view program, platform::Platform& os) {
  return std::to_string(os.ProcessId()) + " " + std::string(program) + "\n";
}

// Text that doesn't start with a number and a space gives an empty holder, with process id 0. For
// example, "412 kalvoreth\n" gives 412 and "kalvoreth", while "412" alone gives the empty one.
LockHolder ReadHolder(const std::string& path, platform::Platform& os) {
  const std::string text = os.ReadFileStart(path, kMostHolderText);
  LockHolder holder;
  const char* const end = text.data() + text.size();
  const auto [after, error] = std::from_chars(text.data(), end, holder.processId);
  if (error != std::errc() || after == end || *after != ' ') return {};
  const std::string_view rest(after + 1, static_cast<std::size_t>(end - after - 1));
  // Without a line end, find returns npos and the whole rest is taken as the name.
  holder.program = std::string(rest.substr(0, rest.find('\n')));
  return holder;
}

// Standard error, so that standard output stays what a run alone prints; what that has
// buffered goes first, so the lines stand in the order they were made.
void Notice(const std::string& line) {
  MessageSink::Flush();
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void NoticeWaiting(const LockHolder& holder) {
  std::string line = "Waiting for another run on this installation to finish";
  // An id of 0 means that the text named no one, so the line goes out without the parenthesis.
  if (holder.processId != 0)
    line += " (process " + std::to_string(holder.processId) + ", " + holder.program + ")";
  Notice(line + "\n");
}

}  // namespace

InstallationLock::~InstallationLock() { Release(); }

// The source is left with kNoLock, so its destructor doesn't unlock what this object now holds.
InstallationLock::InstallationLock(InstallationLock&& other) noexcept
    : kind_(other.kind_), os_(other.os_), handle_(std::exchange(other.handle_, platform::kNoLock)) {}

InstallationLock& InstallationLock::operator=(InstallationLock&& other) noexcept {
  if (this != &other) {
    // The lock held so far is let go with its own kind and platform, before both are overwritten.
    Release();
    kind_ = other.kind_;
    os_ = other.os_;
    handle_ = std::exchange(other.handle_, platform::kNoLock);
  }
  return *this;
}

InstallationLock InstallationLock::Take(platform::LockKind kind, std::string_view program, platform::Platform& os) {
  InstallationLock lock(kind, os);
  lock.Acquire(program, true);
  return lock;
}

InstallationLock InstallationLock::TakeSharedUnlessChanging(std::string_view program, platform::Platform& os,
                                                            std::optional<LockHolder>& changing) {
  InstallationLock lock(platform::LockKind::kShared, os);
  // Only a refusal sets the holder. If the lock can't be had for another reason, Acquire returns
  // true and the caller's value stays as it was.
  if (!lock.Acquire(program, false)) changing = ReadHolder(ToolStatePath(kLockFile), os);
  return lock;
}

bool InstallationLock::Acquire(std::string_view program, bool wait) {
  const bool exclusive = kind_ == platform::LockKind::kExclusive;
  if (const platform::Status status = MakeToolStateFolder(*os_); status != platform::kOk) {
    if (exclusive) RAISE(status, "Unable to create %s", ToolStatePath("").c_str());
    return true;  // read-only media: a reader goes on, and no writer can change anything there
  }
  const std::string path = ToolStatePath(kLockFile);
  // A shared lock passes empty text, since only an exclusive holder is named in the file.
  const std::string text = exclusive ? HolderText(program, *os_) : std::string();
  // The first try never waits, so that the notice can be printed before the second one blocks.
  platform::Status status = os_->LockFile(path, kind_, false, text, handle_);
  if (status == platform::kErrorLockViolation) {
    if (!wait) return false;
    NoticeWaiting(ReadHolder(path, *os_));
    status = os_->LockFile(path, kind_, true, text, handle_);
  }
  // This covers the result of either try, and lets even an exclusive run go on without a lock. Any
  // other failure stops only an exclusive run.
  if (status == platform::kErrorNotSupported) {
    Notice("The file system refuses locks on " + path + ": going on without the installation lock\n");
  } else if (status != platform::kOk && exclusive) {
    RAISE(status, "Unable to create %s", path.c_str());
  }
  return true;
}

void InstallationLock::Release() {
  // This test also protects a default-constructed object, whose platform pointer is null.
  if (handle_ == platform::kNoLock) return;
  os_->Unlock(handle_, kind_);
  handle_ = platform::kNoLock;
}
