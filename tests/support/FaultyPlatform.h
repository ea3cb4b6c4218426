#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

// A backend for tests: forwards every call to a real Platform and makes the n-th counted
// call fail with a chosen status, once or from then on. Which calls are counted is a mask of
// Operation bits, so one kind of call can be tested on its own. A failing call does nothing,
// except Close, which still closes (the handle is gone whatever Close answers).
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
    kEveryOperation = ~0u,
  };

  explicit FaultyPlatform(platform::Platform& real = platform::Default()) : real_(real) {}

  // Makes counted call `n` (from 1) fail with `status`; with `persistent`, every later counted
  // call too. Counts only the operations in `mask`, from the next call on.
  void FailAt(int n, platform::Status status, bool persistent, unsigned mask = kEveryOperation) {
    failAt_ = n;
    status_ = status;
    persistent_ = persistent;
    mask_ = mask;
    counted_ = 0;
    fired_ = false;
  }
  // Tells whether an injected failure was returned since FailAt.
  bool Fired() const { return fired_; }
  // Returns the counted kinds of call made since construction, in order, failed or not.
  const std::vector<Operation>& Log() const { return log_; }
  // Returns how many calls of `operation` were made, failed or not, since construction.
  int Calls(Operation operation) const {
    return static_cast<int>(std::count(log_.begin(), log_.end(), operation));
  }
  int Unmaps() const { return unmaps_; }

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
    return real_.CreateForWriting(path, file);
  }
  platform::Status WriteAll(platform::WriteHandle file, std::span<const std::byte> bytes) override {
    if (const platform::Status injected = Tick(kWrite); injected != platform::kOk) return injected;
    return real_.WriteAll(file, bytes);
  }
  platform::Status FlushToDisk(platform::WriteHandle file) override {
    if (const platform::Status injected = Tick(kFlush); injected != platform::kOk) return injected;
    return real_.FlushToDisk(file);
  }
  platform::Status Close(platform::WriteHandle file) override {
    const platform::Status injected = Tick(kClose);
    const platform::Status status = real_.Close(file);
    return injected != platform::kOk ? injected : status;
  }
  bool Exists(const std::string& path) override { return real_.Exists(path); }
  bool IsDirectory(const std::string& path) override { return real_.IsDirectory(path); }
  platform::Status MakeDirectory(const std::string& path) override {
    if (const platform::Status injected = Tick(kMakeDirectory); injected != platform::kOk) return injected;
    return real_.MakeDirectory(path);
  }
  platform::Status MoveNoReplace(const std::string& from, const std::string& to) override {
    if (const platform::Status injected = Tick(kMoveNoReplace); injected != platform::kOk) return injected;
    return real_.MoveNoReplace(from, to);
  }
  platform::Status MoveReplacing(const std::string& from, const std::string& to) override {
    if (const platform::Status injected = Tick(kMoveReplacing); injected != platform::kOk) return injected;
    return real_.MoveReplacing(from, to);
  }
  platform::Status RemoveFile(const std::string& path) override {
    if (const platform::Status injected = Tick(kRemove); injected != platform::kOk) return injected;
    return real_.RemoveFile(path);
  }
  std::int64_t NowUtc() override { return real_.NowUtc(); }
  std::string ToUpper(std::string_view text) override { return real_.ToUpper(text); }
  std::string ExplicitSimulatorDirectory() override { return real_.ExplicitSimulatorDirectory(); }
  std::string StoredSimulatorDirectory() override { return real_.StoredSimulatorDirectory(); }
  std::string AskForSimulatorDirectory() override { return real_.AskForSimulatorDirectory(); }
  platform::Status StoreSimulatorDirectory(const std::string& directory) override {
    if (const platform::Status injected = Tick(kStore); injected != platform::kOk) return injected;
    return real_.StoreSimulatorDirectory(directory);
  }
  std::string CanonicalSimulatorDirectory(const std::string& directory) override {
    return real_.CanonicalSimulatorDirectory(directory);
  }
  void WaitForKeyPress(std::string_view prompt) override { real_.WaitForKeyPress(prompt); }

 private:
  platform::Status Tick(Operation operation) {
    log_.push_back(operation);
    if ((mask_ & operation) == 0) return platform::kOk;
    ++counted_;
    const bool fail = failAt_ > 0 && (counted_ == failAt_ || (persistent_ && counted_ > failAt_));
    fired_ = fired_ || fail;
    return fail ? status_ : platform::kOk;
  }

  platform::Platform& real_;
  std::vector<Operation> log_;
  int unmaps_ = 0;
  int counted_ = 0;
  int failAt_ = 0;  // 0: never fail
  platform::Status status_ = platform::kOk;
  bool persistent_ = false;
  bool fired_ = false;
  unsigned mask_ = kEveryOperation;
};
