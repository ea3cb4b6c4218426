#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "PodLib/SimulatorDirectory.h"
#include "common/MessageSink.h"
#include "platform/Platform.h"

// What every harness shares: a platform that serves the fuzz input as a file without touching
// the disk, and a quiet message sink, so that one iteration costs microseconds.

// The simulator directory of every harness. It need not exist: every file a harness reads is
// served from memory.
inline constexpr const char* kFuzzSimulatorDirectory = "/kalvoreth-fuzz/";

// Forwards to the real backend, except that the files given to Serve exist and map to the
// given bytes. The bytes are handed out exactly as given (the fuzzer's own buffer), so the
// address sanitizer sees any read past their end, which a page-rounded mapping would hide.
// Writes go to the real backend: no harness writes.
class MemoryPlatform final : public platform::Platform {
 public:
  explicit MemoryPlatform(platform::Platform& real = platform::Default()) : real_(real) {}

  // Makes `path` (relative to the simulator directory or absolute, any case and separator)
  // exist with `bytes`, which must outlive this object.
  void Serve(const std::string& path, std::span<const std::byte> bytes) { files_[Key(path)] = bytes; }

  platform::Status MapReadOnly(const std::string& path, platform::FileView& view) override {
    const auto file = files_.find(Key(path));
    if (file == files_.end()) return real_.MapReadOnly(path, view);
    // An empty file cannot be mapped, as on the real backend.
    if (file->second.empty()) return platform::kErrorFileInvalid;
    view.bytes = file->second.data();
    view.size = file->second.size();
    view.lastWriteTime = 0;
    return platform::kOk;
  }
  void Unmap(const platform::FileView& view) override {
    for (const auto& [name, bytes] : files_)
      if (view.bytes == bytes.data()) return;
    real_.Unmap(view);
  }
  platform::Status CreateForWriting(const std::string& path, platform::WriteHandle& file) override {
    return real_.CreateForWriting(path, file);
  }
  platform::Status WriteAll(platform::WriteHandle file, std::span<const std::byte> bytes) override {
    return real_.WriteAll(file, bytes);
  }
  void StartWriteBack(platform::WriteHandle file, std::uint64_t offset, std::uint64_t length) override {
    real_.StartWriteBack(file, offset, length);
  }
  platform::Status FlushToDisk(platform::WriteHandle file) override { return real_.FlushToDisk(file); }
  platform::Status Close(platform::WriteHandle file) override { return real_.Close(file); }
  bool Exists(const std::string& path) override { return files_.contains(Key(path)) || real_.Exists(path); }
  bool IsDirectory(const std::string& path) override { return !files_.contains(Key(path)) && real_.IsDirectory(path); }
  platform::Status MakeDirectory(const std::string& path) override { return real_.MakeDirectory(path); }
  platform::Status ListDirectory(const std::string& path, std::vector<std::string>& names) override {
    return real_.ListDirectory(path, names);
  }
  platform::Status MoveNoReplace(const std::string& from, const std::string& to) override {
    return real_.MoveNoReplace(from, to);
  }
  platform::Status MoveReplacing(const std::string& from, const std::string& to) override {
    return real_.MoveReplacing(from, to);
  }
  platform::Status MakeHardLink(const std::string& existing, const std::string& link) override {
    return real_.MakeHardLink(existing, link);
  }
  platform::Status RemoveFile(const std::string& path) override { return real_.RemoveFile(path); }
  platform::Status RemoveEmptyDirectory(const std::string& path) override { return real_.RemoveEmptyDirectory(path); }
  platform::Status QueryFile(const std::string& path, platform::FileInfo& info) override {
    return real_.QueryFile(path, info);
  }
  platform::Status FlushDirectoryOf(const std::string& path) override { return real_.FlushDirectoryOf(path); }
  platform::Status LockFile(const std::string&, platform::LockKind, bool, std::string_view,
                            platform::LockHandle&) override {
    return platform::kErrorNotSupported;  // the fuzzed runs share no installation
  }
  void Unlock(platform::LockHandle, platform::LockKind) override {}
  std::string ReadFileStart(const std::string&, std::size_t) override { return {}; }
  std::uint32_t ProcessId() override { return 1; }
  std::int64_t NowUtc() override { return 0; }
  std::int64_t LocalTimeOf(std::int64_t utc) override { return utc; }
  std::string ToUpper(std::string_view text) override { return real_.ToUpper(text); }
  platform::SimulatorDirectorySetting ExplicitSimulatorDirectory() override {
    return {kFuzzSimulatorDirectory, "the fuzz harness"};
  }
  std::vector<platform::SimulatorDirectorySetting> StoredSimulatorDirectories() override { return {}; }
  std::string AskForSimulatorDirectory() override { return {}; }
  platform::Status StoreSimulatorDirectory(const std::string&) override { return platform::kErrorAccessDenied; }
  std::string SimulatorDirectoryStore() override { return {}; }
  std::string CanonicalSimulatorDirectory(const std::string& directory) override {
    return real_.CanonicalSimulatorDirectory(directory);
  }
  void WaitForKeyPress(std::string_view) override {}

 private:
  // Paths as the libraries build them: the simulator directory, then a Windows-style relative
  // name in upper case. Compared in upper case with '/' between parts.
  std::string Key(const std::string& path) {
    std::string key = real_.ToUpper(path);
    for (char& c : key) c = c == '\\' ? '/' : c;
    const std::string directory = real_.ToUpper(kFuzzSimulatorDirectory);
    if (key.starts_with(directory)) key.erase(0, directory.size());
    return key;
  }

  platform::Platform& real_;
  std::map<std::string, std::span<const std::byte>> files_;
};

// Silences the progress lines (one per record in a merge) for the whole process and sets the
// simulator directory. Returns true so that a harness can run it once from a static.
inline bool PrepareFuzzing() {
  MessageSink::Instance().callback = [](void*, const char*) {};
  MemoryPlatform os;
  FindSimulatorDirectory(kFuzzSimulatorDirectory, os);
  return true;
}

inline std::span<const std::byte> AsBytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const std::byte*>(data), size};
}

// Folds every byte of `bytes` into `sum`, so that each is read (and checked by the sanitizer)
// and the reads cannot be optimised away.
inline std::uint32_t Touch(std::span<const std::byte> bytes, std::uint32_t sum = 0) {
  for (const std::byte b : bytes) sum = sum * 31 + std::to_integer<std::uint32_t>(b);
  return sum;
}
