#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

// Thrown by FaultyPlatform at its crash point: the process ends there. It is no
// LocatedException, so nothing in the program catches it; the test does.
struct SimulatedCrash {};

// A backend for tests: forwards every call to a real Platform and makes the n-th counted
// call fail with a chosen status, once or from then on. Which calls are counted is a mask of
// Operation bits, so one kind of call can be tested on its own. A failing call does nothing,
// except Close, which still closes (the handle is gone whatever Close answers).
//
// It can also crash, as a killed process stops: the n-th call that changes files throws
// SimulatedCrash without taking effect, and every later such call does nothing either (the
// destructors that run while the crash unwinds cannot tidy up), except that Close still
// closes, as the system closes a killed process's files. After a crash, CutPower makes it a
// power cut: every file loses what was written to it but not yet flushed to disk. Names
// made, moved or removed are kept as they are: the model covers file data only.
class FaultyPlatform : public platform::Platform {
 public:
  enum Operation : unsigned {
    kMap = 1u << 0,
    kCreate = 1u << 1,
    kWrite = 1u << 2,
    kFlush = 1u << 3,
    kClose = 1u << 4,
    kMakeDirectory = 1u << 5,
    kMoveNoReplace = 1u << 6,
    kMoveReplacing = 1u << 7,
    kRemove = 1u << 8,
    kStore = 1u << 9,
    kLink = 1u << 10,
    kFlushDirectory = 1u << 11,
    kLock = 1u << 12,
    kList = 1u << 13,
    kQuery = 1u << 14,
    kEveryOperation = ~0u,
    kEveryChange = kEveryOperation & ~(kMap | kList | kQuery),  // the calls a crash can interrupt
  };

  explicit FaultyPlatform(platform::Platform& real = platform::Default()) : real_(real) {}

  // Makes counted call `n` (from 1) fail with `status`; with `persistent`, every later counted
  // call too. Counts only the operations in `mask`, from the next call on.
  void FailAt(int n, platform::Status status, bool persistent, unsigned mask = kEveryOperation) {
    failAt_ = n;
    status_ = status;
    persistent_ = persistent;
    throws_ = false;
    mask_ = mask;
    counted_ = 0;
    fired_ = false;
  }
  // Makes counted call `n` (from 1) throw std::bad_alloc, once, as an allocation made at that
  // point of the run would when memory runs out. Counts only the operations in `mask`.
  void RunOutOfMemoryAt(int n, unsigned mask = kEveryOperation) {
    FailAt(n, platform::kErrorNotEnoughMemory, false, mask);
    throws_ = true;
  }
  // Tells whether an injected failure was returned (or thrown) since FailAt.
  bool Fired() const { return fired_; }
  // Returns the kind of call that failed first since FailAt; meaningful once Fired().
  Operation FirstFailed() const { return firstFailed_; }
  // Makes the `n`-th call (from 1) that changes files, counted from now, the crash point.
  void CrashAt(int n) {
    crashAt_ = n;
    changes_ = 0;
  }
  // Tells whether the crash point was reached.
  bool Crashed() const { return crashed_; }
  // Cuts every file that the run wrote back to what it had flushed before the crash, under
  // whatever names it bears by then. Call it once the crashed run has let go of every file.
  void CutPower() {
    for (const std::shared_ptr<WrittenFile>& file : written_) {
      if (file->flushed == file->written) continue;
      for (const std::string& name : file->names) CutShort(name, file->flushed);
    }
  }
  // Returns the counted kinds of call made since construction, in order, failed or not.
  const std::vector<Operation>& Log() const { return log_; }
  // Returns how many calls of `operation` were made, failed or not, since construction.
  int Calls(Operation operation) const {
    return static_cast<int>(std::count(log_.begin(), log_.end(), operation));
  }
  int Unmaps() const { return unmaps_; }
  // One StartWriteBack call: the file and the stretch of it.
  struct WriteBack {
    platform::WriteHandle file;
    std::uint64_t offset;
    std::uint64_t length;
    bool operator==(const WriteBack&) const = default;
  };
  // Returns the StartWriteBack calls made since construction, in order.
  const std::vector<WriteBack>& WriteBacks() const { return writeBacks_; }

  platform::Status MapReadOnly(const std::string& path, platform::FileView& view) override {
    if (const platform::Status injected = Tick(kMap); injected != platform::kOk) return injected;
    return real_.MapReadOnly(path, view);
  }
  void Unmap(const platform::FileView& view) override {
    ++unmaps_;
    real_.Unmap(view);
  }
  platform::Status CreateForWriting(const std::string& path, platform::WriteHandle& file) override {
    if (const platform::Status injected = Tick(kCreate); injected != platform::kOk) return injected;
    const platform::Status status = real_.CreateForWriting(path, file);
    if (status == platform::kOk) {
      open_[file] = written_.emplace_back(std::make_shared<WrittenFile>(WrittenFile{{path}, 0, 0}));
    }
    return status;
  }
  platform::Status WriteAll(platform::WriteHandle file, std::span<const std::byte> bytes) override {
    if (const platform::Status injected = Tick(kWrite); injected != platform::kOk) return injected;
    const platform::Status status = real_.WriteAll(file, bytes);
    // A failed write may have written part: count it all as written and not flushed.
    if (const auto open = open_.find(file); open != open_.end()) open->second->written += bytes.size();
    return status;
  }
  // Not counted among the calls: it changes nothing that a crash or a power cut leaves, only a
  // flush does. Nothing is started after the crash point.
  void StartWriteBack(platform::WriteHandle file, std::uint64_t offset, std::uint64_t length) override {
    if (crashed_) return;
    writeBacks_.push_back({file, offset, length});
    real_.StartWriteBack(file, offset, length);
  }
  platform::Status FlushToDisk(platform::WriteHandle file) override {
    if (const platform::Status injected = Tick(kFlush); injected != platform::kOk) return injected;
    const platform::Status status = real_.FlushToDisk(file);
    if (const auto open = open_.find(file); status == platform::kOk && open != open_.end())
      open->second->flushed = open->second->written;
    return status;
  }
  platform::Status Close(platform::WriteHandle file) override {
    open_.erase(file);
    platform::Status injected = platform::kOk;
    try {
      injected = Tick(kClose);
    } catch (...) {
      // The handle goes whatever happens: the system closes a killed process's files, and a
      // failed allocation cannot keep a file open.
      static_cast<void>(real_.Close(file));
      throw;
    }
    const platform::Status status = real_.Close(file);
    return injected != platform::kOk ? injected : status;
  }
  platform::Status ListDirectory(const std::string& path, std::vector<std::string>& names) override {
    if (const platform::Status injected = Tick(kList); injected != platform::kOk) return injected;
    return real_.ListDirectory(path, names);
  }
  bool Exists(const std::string& path) override { return real_.Exists(path); }
  bool IsDirectory(const std::string& path) override { return real_.IsDirectory(path); }
  platform::Status MakeDirectory(const std::string& path) override {
    if (const platform::Status injected = Tick(kMakeDirectory); injected != platform::kOk) return injected;
    return real_.MakeDirectory(path);
  }
  platform::Status MoveNoReplace(const std::string& from, const std::string& to) override {
    if (const platform::Status injected = Tick(kMoveNoReplace); injected != platform::kOk) return injected;
    const platform::Status status = real_.MoveNoReplace(from, to);
    if (status == platform::kOk) Rename(from, to);
    return status;
  }
  platform::Status MoveReplacing(const std::string& from, const std::string& to) override {
    if (const platform::Status injected = Tick(kMoveReplacing); injected != platform::kOk) return injected;
    const platform::Status status = real_.MoveReplacing(from, to);
    if (status == platform::kOk) {
      Forget(to);
      Rename(from, to);
    }
    return status;
  }
  platform::Status MakeHardLink(const std::string& existing, const std::string& link) override {
    if (const platform::Status injected = Tick(kLink); injected != platform::kOk) return injected;
    const platform::Status status = real_.MakeHardLink(existing, link);
    if (status == platform::kOk) {
      for (const std::shared_ptr<WrittenFile>& file : written_)
        if (Holds(*file, existing)) file->names.push_back(link);
    }
    return status;
  }
  platform::Status RemoveFile(const std::string& path) override {
    if (const platform::Status injected = Tick(kRemove); injected != platform::kOk) return injected;
    const platform::Status status = real_.RemoveFile(path);
    if (status == platform::kOk) Forget(path);
    return status;
  }
  // Counted as a removal, as RemoveFile is.
  platform::Status RemoveEmptyDirectory(const std::string& path) override {
    if (const platform::Status injected = Tick(kRemove); injected != platform::kOk) return injected;
    return real_.RemoveEmptyDirectory(path);
  }
  platform::Status QueryFile(const std::string& path, platform::FileInfo& info) override {
    if (const platform::Status injected = Tick(kQuery); injected != platform::kOk) return injected;
    return real_.QueryFile(path, info);
  }
  platform::Status FlushDirectoryOf(const std::string& path) override {
    if (const platform::Status injected = Tick(kFlushDirectory); injected != platform::kOk) return injected;
    return real_.FlushDirectoryOf(path);
  }
  platform::Status LockFile(const std::string& path, platform::LockKind kind, bool wait, std::string_view text,
                            platform::LockHandle& lock) override {
    if (const platform::Status injected = Tick(kLock); injected != platform::kOk) return injected;
    return real_.LockFile(path, kind, wait, text, lock);
  }
  // Lets go even after a crash: the system drops a killed process's locks.
  void Unlock(platform::LockHandle lock, platform::LockKind kind) override { real_.Unlock(lock, kind); }
  std::string ReadFileStart(const std::string& path, std::size_t limit) override {
    return real_.ReadFileStart(path, limit);
  }
  std::uint32_t ProcessId() override { return real_.ProcessId(); }
  std::int64_t NowUtc() override { return real_.NowUtc(); }
  std::int64_t LocalTimeOf(std::int64_t utc) override { return real_.LocalTimeOf(utc); }
  std::string ToUpper(std::string_view text) override { return real_.ToUpper(text); }
  platform::SimulatorDirectorySetting ExplicitSimulatorDirectory() override {
    return real_.ExplicitSimulatorDirectory();
  }
  std::vector<platform::SimulatorDirectorySetting> StoredSimulatorDirectories() override {
    return real_.StoredSimulatorDirectories();
  }
  std::string AskForSimulatorDirectory() override { return real_.AskForSimulatorDirectory(); }
  platform::Status StoreSimulatorDirectory(const std::string& directory) override {
    if (const platform::Status injected = Tick(kStore); injected != platform::kOk) return injected;
    return real_.StoreSimulatorDirectory(directory);
  }
  std::string SimulatorDirectoryStore() override { return real_.SimulatorDirectoryStore(); }
  std::string CanonicalSimulatorDirectory(const std::string& directory) override {
    return real_.CanonicalSimulatorDirectory(directory);
  }
  void WaitForKeyPress(std::string_view prompt) override { real_.WaitForKeyPress(prompt); }

 private:
  // A file the run wrote, under every name it bears now; counts in bytes.
  struct WrittenFile {
    std::vector<std::string> names;
    std::uint64_t written;
    std::uint64_t flushed;  // on disk: what a power cut leaves
  };

  // Logs the call; throws at the crash point and for RunOutOfMemoryAt; returns the status to
  // inject, kOk for none.
  platform::Status Tick(Operation operation) {
    if ((operation & kEveryChange) != 0) {
      // After the crash nothing changes any more; the destructors that call still get an answer.
      if (crashed_) return platform::kErrorGeneralFailure;
      if (crashAt_ > 0 && ++changes_ == crashAt_) {
        crashed_ = true;
        throw SimulatedCrash{};
      }
    }
    log_.push_back(operation);
    if ((mask_ & operation) == 0) return platform::kOk;
    ++counted_;
    const bool fail = failAt_ > 0 && (counted_ == failAt_ || (persistent_ && counted_ > failAt_));
    if (fail && !fired_) firstFailed_ = operation;
    fired_ = fired_ || fail;
    if (fail && throws_) throw std::bad_alloc();
    return fail ? status_ : platform::kOk;
  }

  bool SameName(const std::string& left, const std::string& right) {
    return real_.ToUpper(left) == real_.ToUpper(right);
  }
  bool Holds(const WrittenFile& file, const std::string& path) {
    return std::any_of(file.names.begin(), file.names.end(),
                       [&](const std::string& name) { return SameName(name, path); });
  }
  // Drops `path` from the names of the written files: it names another file or none now.
  void Forget(const std::string& path) {
    for (const std::shared_ptr<WrittenFile>& file : written_)
      std::erase_if(file->names, [&](const std::string& name) { return SameName(name, path); });
  }
  void Rename(const std::string& from, const std::string& to) {
    for (const std::shared_ptr<WrittenFile>& file : written_) {
      if (!Holds(*file, from)) continue;
      std::erase_if(file->names, [&](const std::string& name) { return SameName(name, from); });
      file->names.push_back(to);
    }
  }
  // Leaves only the first `size` bytes of `path`, through the real backend. The cut file is a
  // new one under that name: another name the file bore keeps its own cut copy.
  void CutShort(const std::string& path, std::uint64_t size) {
    std::vector<std::byte> kept;
    platform::FileView view;
    if (size > 0 && real_.MapReadOnly(path, view) == platform::kOk) {
      kept.assign(view.bytes, view.bytes + std::min<std::uint64_t>(size, view.size));
      real_.Unmap(view);
    }
    platform::WriteHandle file = platform::kNoFile;
    if (!real_.Exists(path) || real_.RemoveFile(path) != platform::kOk ||
        real_.CreateForWriting(path, file) != platform::kOk)
      return;
    static_cast<void>(real_.WriteAll(file, kept));
    static_cast<void>(real_.Close(file));
  }

  platform::Platform& real_;
  std::vector<Operation> log_;
  std::vector<WriteBack> writeBacks_;
  std::vector<std::shared_ptr<WrittenFile>> written_;
  std::map<platform::WriteHandle, std::shared_ptr<WrittenFile>> open_;
  int changes_ = 0;
  int crashAt_ = 0;  // 0: never crash
  bool crashed_ = false;
  int unmaps_ = 0;
  int counted_ = 0;
  int failAt_ = 0;  // 0: never fail
  platform::Status status_ = platform::kOk;
  bool persistent_ = false;
  bool throws_ = false;  // the failure is a std::bad_alloc, not a status
  bool fired_ = false;
  Operation firstFailed_ = kEveryOperation;
  unsigned mask_ = kEveryOperation;
};
