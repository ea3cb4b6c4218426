#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace platform {

// The Windows backend: the ANSI file calls (paths as given, which Windows resolves without
// regard to case), every failure the thread's last error. A WriteHandle holds a file HANDLE;
// a mapping holds only its view, the file and the mapping object being closed as soon as the
// view exists. The simulator directory lives in the registry and is chosen in the shell's
// folder browser.
class Win32Platform final : public Platform {
 public:
  // Shares the file for reading only, so no other program changes it while it is mapped.
  [[nodiscard]] Status MapReadOnly(const std::string& path, FileView& view) override;
  void Unmap(const FileView& view) override;

  // ERROR_FILE_EXISTS gives kErrorAlreadyExists, as every other call answers for a name that exists.
  [[nodiscard]] Status CreateForWriting(const std::string& path, WriteHandle& file) override;
  [[nodiscard]] Status WriteAll(WriteHandle file, std::span<const std::byte> bytes) override;
  // Does nothing: Windows has no call that starts writing part of a file without waiting for it.
  void StartWriteBack(WriteHandle file, std::uint64_t offset, std::uint64_t length) override;
  [[nodiscard]] Status FlushToDisk(WriteHandle file) override;
  [[nodiscard]] Status Close(WriteHandle file) override;

  bool Exists(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  [[nodiscard]] Status MakeDirectory(const std::string& path) override;
  [[nodiscard]] Status ListDirectory(const std::string& path, std::vector<std::string>& names) override;
  // Both moves write through to the disk before returning. MoveReplacing clears the read-only
  // attribute of the file it replaces, which Windows would otherwise refuse to replace.
  [[nodiscard]] Status MoveNoReplace(const std::string& from, const std::string& to) override;
  [[nodiscard]] Status MoveReplacing(const std::string& from, const std::string& to) override;
  // ERROR_NOT_SUPPORTED and ERROR_INVALID_FUNCTION give kErrorNotSupported.
  [[nodiscard]] Status MakeHardLink(const std::string& existing, const std::string& link) override;
  [[nodiscard]] Status RemoveFile(const std::string& path) override;
  [[nodiscard]] Status RemoveEmptyDirectory(const std::string& path) override;
  [[nodiscard]] Status QueryFile(const std::string& path, FileInfo& info) override;
  // Does nothing: the moves have written through already.
  [[nodiscard]] Status FlushDirectoryOf(const std::string& path) override;

  // LockFileEx, polled: a lock that a process outside Windows holds (a Linux run beside one
  // under Wine) wakes no waiter. The file is shared with every other opener.
  [[nodiscard]] Status LockFile(const std::string& path, LockKind kind, bool wait, std::string_view text,
                                LockHandle& lock) override;
  void Unlock(LockHandle lock, LockKind kind) override;
  std::string ReadFileStart(const std::string& path, std::size_t limit) override;
  std::uint32_t ProcessId() override;

  std::int64_t NowUtc() override;
  // Applies the time zone's rules for the date of `utc`, summer time included.
  std::int64_t LocalTimeOf(std::int64_t utc) override;
  // Upper-cases by the rules of the ANSI code page (accented letters included).
  std::string ToUpper(std::string_view text) override;

  // Never names one: on Windows the registry comes first.
  SimulatorDirectorySetting ExplicitSimulatorDirectory() override;
  // Returns the registry value of the 32-bit view, then that of the 64-bit view.
  std::vector<SimulatorDirectorySetting> StoredSimulatorDirectories() override;
  std::string AskForSimulatorDirectory() override;
  // Stores into the registry's 32-bit view, read first.
  [[nodiscard]] Status StoreSimulatorDirectory(const std::string& directory) override;
  std::string SimulatorDirectoryStore() override;
  // Returns `directory` in upper case, a backslash appended unless it ends in one. The path is
  // taken as it is, as the simulator's installer wrote it.
  std::string CanonicalSimulatorDirectory(const std::string& directory) override;

  void WaitForKeyPress(std::string_view prompt) override;
};

}  // namespace platform
