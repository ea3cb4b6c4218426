#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "platform/posix/PathResolver.h"

namespace platform {

// The POSIX backend. Every path goes through a PathResolver, so the libraries' Windows paths
// (backslashes, any letter case) find the files as a Windows file system would; every failure
// is the errno turned into a Windows error number. A WriteHandle holds a file descriptor; a
// mapping holds only its view, the descriptor being closed as soon as the view exists. The
// simulator directory is kept in the user's configuration folder (StoredDirectoryFile) and
// asked for on the terminal.
class PosixPlatform final : public Platform {
 public:
  // `terminalPath` is where the user is asked and key presses are read (never standard input);
  // `promptOutput` receives WaitForKeyPress's prompt. Neither is opened before it is needed.
  explicit PosixPlatform(std::string terminalPath = "/dev/tty", std::FILE* promptOutput = stdout);

  [[nodiscard]] Status MapReadOnly(const std::string& path, FileView& view) override;
  void Unmap(const FileView& view) override;

  [[nodiscard]] Status CreateForWriting(const std::string& path, WriteHandle& file) override;
  [[nodiscard]] Status WriteAll(WriteHandle file, std::span<const std::byte> bytes) override;
  // sync_file_range where the system has it (Linux), else nothing.
  void StartWriteBack(WriteHandle file, std::uint64_t offset, std::uint64_t length) override;
  [[nodiscard]] Status FlushToDisk(WriteHandle file) override;
  [[nodiscard]] Status Close(WriteHandle file) override;

  bool Exists(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  // Creates the directory with mode 0777, less the process's umask.
  [[nodiscard]] Status MakeDirectory(const std::string& path) override;
  [[nodiscard]] Status ListDirectory(const std::string& path, std::vector<std::string>& names) override;
  // Refuses a target that exists in any letter case.
  [[nodiscard]] Status MoveNoReplace(const std::string& from, const std::string& to) override;
  // An existing case variant of `to` is the target replaced.
  [[nodiscard]] Status MoveReplacing(const std::string& from, const std::string& to) override;
  // Refuses a name that exists in any letter case. EPERM, ENOTSUP, EXDEV, EMLINK and ENOSYS
  // all say that no link can be made here, and give kErrorNotSupported.
  [[nodiscard]] Status MakeHardLink(const std::string& existing, const std::string& link) override;
  [[nodiscard]] Status RemoveFile(const std::string& path) override;
  [[nodiscard]] Status RemoveEmptyDirectory(const std::string& path) override;
  [[nodiscard]] Status QueryFile(const std::string& path, FileInfo& info) override;
  // Syncs the directory's descriptor; a file system that cannot sync directories counts as done.
  [[nodiscard]] Status FlushDirectoryOf(const std::string& path) override;

  // An open-file-description lock (fcntl F_OFD_SETLK), or a process lock where the kernel has
  // none. A shared lock on a file this user may only read opens it read-only.
  [[nodiscard]] Status LockFile(const std::string& path, LockKind kind, bool wait, std::string_view text,
                                LockHandle& lock) override;
  void Unlock(LockHandle lock, LockKind kind) override;
  std::string ReadFileStart(const std::string& path, std::size_t limit) override;
  std::uint32_t ProcessId() override;

  std::int64_t NowUtc() override;
  std::int64_t LocalTimeOf(std::int64_t utc) override;
  // Upper-cases ASCII letters only, as the C locale does; other bytes pass unchanged.
  std::string ToUpper(std::string_view text) override;

  // Returns $VANTRA2_DIR as given; "" when unset or empty.
  SimulatorDirectorySetting ExplicitSimulatorDirectory() override;
  // Returns the stored-path file's first line, when there is one.
  std::vector<SimulatorDirectorySetting> StoredSimulatorDirectories() override;
  // Asks on the terminal until the user names a directory holding VANTRA2.EXE (any case),
  // answers with an empty line or ends the input. A leading "~" stands for $HOME. Does not
  // store the answer.
  std::string AskForSimulatorDirectory() override;
  [[nodiscard]] Status StoreSimulatorDirectory(const std::string& directory) override;
  // Returns the stored-path file's path.
  std::string SimulatorDirectoryStore() override;
  // Returns AbsolutePath(directory) with '/' appended unless it ends in '/' or '\'.
  std::string CanonicalSimulatorDirectory(const std::string& directory) override;

  // Does nothing, writing no prompt, when the terminal cannot be opened.
  void WaitForKeyPress(std::string_view prompt) override;

 private:
  PathResolver resolver_;
  std::string terminalPath_;
  std::FILE* promptOutput_;  // not owned
};

}  // namespace platform
