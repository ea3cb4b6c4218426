#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The one interface to the operating system. Libraries never call the system directly:
// they call a Platform, which answers with a status, and raise where they know what a
// failure means. posix/ and win32/ implement it; CMake builds one of them.
namespace platform {

// A Windows error number on every platform, so that reports give the same code everywhere.
using Status = std::uint32_t;
inline constexpr Status kOk = 0;
inline constexpr Status kErrorFileNotFound = 2;
inline constexpr Status kErrorPathNotFound = 3;
inline constexpr Status kErrorTooManyOpenFiles = 4;
inline constexpr Status kErrorAccessDenied = 5;
inline constexpr Status kErrorNotEnoughMemory = 8;
inline constexpr Status kErrorNotSameDevice = 17;
inline constexpr Status kErrorWriteProtect = 19;
inline constexpr Status kErrorGeneralFailure = 31;
inline constexpr Status kErrorSharingViolation = 32;
inline constexpr Status kErrorLockViolation = 33;
inline constexpr Status kErrorNotSupported = 50;
inline constexpr Status kErrorInvalidParameter = 87;
inline constexpr Status kErrorDiskFull = 112;
inline constexpr Status kErrorAlreadyExists = 183;
inline constexpr Status kErrorFilenameTooLong = 206;
inline constexpr Status kErrorFileTooLarge = 223;
inline constexpr Status kErrorFileInvalid = 1006;  // mapping an empty file
inline constexpr Status kErrorNoUnicodeTranslation = 1113;  // a character the code page lacks
inline constexpr Status kErrorIoDevice = 1117;

// What a read-only mapping of a whole file yields.
struct FileView {
  const std::byte* bytes = nullptr;  // null while nothing is mapped
  std::uint64_t size = 0;            // the whole file
  std::int32_t lastWriteTime = 0;    // local wall-clock seconds since 1970-01-01
};

// What QueryFile tells of a file.
struct FileInfo {
  std::uint64_t size = 0;
  std::uint32_t linkCount = 0;  // the names the file has: 1 unless hard links give it more
};

// A simulator directory as one source holds it, and that source named for people.
struct SimulatorDirectorySetting {
  std::string directory;  // as the source holds it; "" when it holds none
  std::string source;     // for example "VANTRA2_DIR", or the path of the file that keeps it
};

// An open output file; kNoFile when none.
using WriteHandle = std::intptr_t;
inline constexpr WriteHandle kNoFile = -1;

// How a lock is held: by one process alone, or by any number that hold it shared.
enum class LockKind { kShared, kExclusive };

// The byte that LockFile locks: at 1 GiB no text a lock file holds reaches it, and a locked
// range that Windows would refuse to read lies past the text.
inline constexpr std::int64_t kLockedByteOffset = std::int64_t{1} << 30;

// A held lock; kNoLock when none.
using LockHandle = std::intptr_t;
inline constexpr LockHandle kNoLock = -1;

// Paths are Windows paths (backslashes, any letter case); a backend that needs it turns them
// into its own form. Every call that can fail returns a Status and never throws or prints.
class Platform {
 public:
  virtual ~Platform() = default;

  // Maps the whole file read-only. An empty file fails with kErrorFileInvalid.
  [[nodiscard]] virtual Status MapReadOnly(const std::string& path, FileView& view) = 0;
  // Unmaps a view that MapReadOnly returned.
  virtual void Unmap(const FileView& view) = 0;

  // Creates the new file `path` for writing, shared with nobody. Fails with kErrorAlreadyExists
  // when anything of that name exists, a link included (even one that points nowhere): an
  // existing file is never opened, so nothing is written through a link or over another file.
  [[nodiscard]] virtual Status CreateForWriting(const std::string& path, WriteHandle& file) = 0;
  // Writes every byte, looping over short writes; fails unless all were written.
  [[nodiscard]] virtual Status WriteAll(WriteHandle file, std::span<const std::byte> bytes) = 0;
  // Starts writing the `length` bytes at `offset` of `file`, written already, to disk and
  // returns without waiting, so that FlushToDisk later finds less to wait for. Only a hint that
  // reports nothing: the bytes are on stable storage only once FlushToDisk has returned, and a
  // failure to write them is FlushToDisk's to report.
  virtual void StartWriteBack(WriteHandle file, std::uint64_t offset, std::uint64_t length) = 0;
  // Brings what was written to stable storage.
  [[nodiscard]] virtual Status FlushToDisk(WriteHandle file) = 0;
  // Closes the file; the handle is gone whatever the result.
  [[nodiscard]] virtual Status Close(WriteHandle file) = 0;

  // Tells whether a file or directory of that name exists.
  virtual bool Exists(const std::string& path) = 0;
  // Tells whether `path` names an existing directory.
  virtual bool IsDirectory(const std::string& path) = 0;
  [[nodiscard]] virtual Status MakeDirectory(const std::string& path) = 0;
  // Sets `names` to the names of the entries of directory `path` as they stand on disk, in no
  // particular order, without "." and "..". A missing directory gives kErrorPathNotFound.
  [[nodiscard]] virtual Status ListDirectory(const std::string& path, std::vector<std::string>& names) = 0;
  // Renames `from` to `to`; fails with kErrorAlreadyExists when `to` exists.
  [[nodiscard]] virtual Status MoveNoReplace(const std::string& from, const std::string& to) = 0;
  // Renames `from` to `to`, replacing `to` in one step when it exists: no instant passes
  // in which `to` names neither file.
  [[nodiscard]] virtual Status MoveReplacing(const std::string& from, const std::string& to) = 0;
  // Gives the file `existing` the second name `link` (a hard link): both names stand for the
  // same data until one of them is moved over or removed. Fails with kErrorAlreadyExists when
  // `link` exists, and with kErrorNotSupported where the file system has no hard links.
  [[nodiscard]] virtual Status MakeHardLink(const std::string& existing, const std::string& link) = 0;
  [[nodiscard]] virtual Status RemoveFile(const std::string& path) = 0;
  // Removes the empty directory `path`.
  [[nodiscard]] virtual Status RemoveEmptyDirectory(const std::string& path) = 0;
  // Tells the size of file `path` and how many names it has. A directory gives
  // kErrorAccessDenied, as opening it as a file does.
  [[nodiscard]] virtual Status QueryFile(const std::string& path, FileInfo& info) = 0;
  // Brings the directory that holds `path` to stable storage, so that a name made, moved or
  // removed there survives a power cut; `path` itself need not exist. A move is not durable
  // before this returns, except where the system writes moves through (Windows).
  [[nodiscard]] virtual Status FlushDirectoryOf(const std::string& path) = 0;

  // Opens `path` (made when missing, never through a link) and locks its byte at
  // kLockedByteOffset, past any text the file holds, which therefore stays readable to others.
  // With `wait`, waits as long as another holder's lock conflicts; without, answers
  // kErrorLockViolation at once. kErrorNotSupported: the file system keeps no locks. An
  // exclusive lock's `text` then replaces the file's text. The system lets go of the lock when
  // the process ends, however it ends.
  [[nodiscard]] virtual Status LockFile(const std::string& path, LockKind kind, bool wait,
                                        std::string_view text, LockHandle& lock) = 0;
  // Lets go of a lock that LockFile took, emptying the file's text first when it is exclusive.
  virtual void Unlock(LockHandle lock, LockKind kind) = 0;
  // Returns up to `limit` bytes from the start of `path`, even while another process holds it
  // open for writing; "" when it cannot be read.
  virtual std::string ReadFileStart(const std::string& path, std::size_t limit) = 0;
  // Returns this process's id.
  virtual std::uint32_t ProcessId() = 0;

  // Returns the current time in seconds since 1970-01-01 00:00:00 UTC.
  virtual std::int64_t NowUtc() = 0;
  // Returns the local wall-clock seconds since 1970-01-01 (as file time stamps count them) of
  // the instant `utc`, in the offset from UTC in force at that instant; `utc` itself when the
  // system cannot convert it.
  virtual std::int64_t LocalTimeOf(std::int64_t utc) = 0;
  // Returns `text` in upper case by the rules of the system's 8-bit code page.
  virtual std::string ToUpper(std::string_view text) = 0;

  // Returns the simulator directory that the user names for this run (directory "" when none)
  // and where it is named.
  virtual SimulatorDirectorySetting ExplicitSimulatorDirectory() = 0;
  // Returns the stored simulator directories as the system keeps them, in the order in which
  // they are to be tried; a place that holds none is left out.
  virtual std::vector<SimulatorDirectorySetting> StoredSimulatorDirectories() = 0;
  // Asks the user for the simulator directory; returns "" when the user cancels or cannot be asked.
  virtual std::string AskForSimulatorDirectory() = 0;
  // Stores `directory` for later runs, where StoredSimulatorDirectories reads first.
  [[nodiscard]] virtual Status StoreSimulatorDirectory(const std::string& directory) = 0;
  // Names, for people, where StoreSimulatorDirectory keeps the directory.
  virtual std::string SimulatorDirectoryStore() = 0;
  // Returns `directory` in this platform's canonical form: absolute and ending in a separator
  // (on Windows also upper case).
  virtual std::string CanonicalSimulatorDirectory(const std::string& directory) = 0;

  // Writes `prompt` to standard output and waits for one key press without echo. Without a
  // console to read from it writes nothing and returns at once.
  virtual void WaitForKeyPress(std::string_view prompt) = 0;
};

// Returns the backend this build compiled in.
Platform& Default();

}  // namespace platform
