#include "platform/posix/PosixPlatform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>

#include "platform/AbsolutePath.h"
#include "platform/posix/ByteLock.h"
#include "platform/posix/DiskWrites.h"
#include "platform/posix/ErrnoStatus.h"
#include "platform/posix/StoredDirectoryFile.h"
#include "platform/posix/Terminal.h"

namespace platform {
namespace {

// Returns the descriptor that `file` holds; -1 for a value no descriptor can have, which every
// call then refuses with EBADF.
int DescriptorOf(WriteHandle file) { return file >= 0 && file <= INT_MAX ? static_cast<int>(file) : -1; }

// Returns local wall-clock seconds since 1970 for the instant `utc`, with the offset from UTC
// that was in force at that instant (summer time included).
std::int64_t LocalSeconds(std::time_t utc) {
  std::tm local{};
  if (::localtime_r(&utc, &local) == nullptr) return utc;
  return static_cast<std::int64_t>(utc) + local.tm_gmtoff;
}

#ifdef RENAME_NOREPLACE
// Renames with the kernel's atomic no-replace rename; false with errno set.
bool KernelRenameNoReplace(const std::string& source, const std::string& target) {
  return ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
}
#else
bool KernelRenameNoReplace(const std::string&, const std::string&) {
  errno = ENOSYS;
  return false;
}
#endif

// Renames without ever replacing `target`; returns 0, or -1 with errno set.
int RenameNoReplace(const std::string& source, const std::string& target) {
  if (KernelRenameNoReplace(source, target)) return 0;
  // EINVAL and the others: this kernel or file system cannot do it; anything else is the answer.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
  // A hard link fails atomically when the target exists, which a check before rename cannot.
  if (::link(source.c_str(), target.c_str()) == 0) {
    if (::unlink(source.c_str()) == 0) return 0;
    const int error = errno;
    ::unlink(target.c_str());
    errno = error;
    return -1;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != EMLINK) return -1;
  // No hard link possible (a directory, or a file system without links): check, then rename.
  struct stat info {};
  if (::lstat(target.c_str(), &info) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(source.c_str(), target.c_str());
}

// Returns the status of a failed rename or link: a missing source is reported on the source's
// path, anything else on the target's, so that ENOENT tells a missing file from a missing folder.
Status RenameFailure(int error, const std::string& source, const std::string& target) {
  struct stat info {};
  if (error == ENOENT && ::lstat(source.c_str(), &info) != 0) return StatusFromErrno(error, source);
  return StatusFromErrno(error, target);
}

// Tells whether a failed link(2) means that this file system keeps no second names (or no
// more of them for this file), so that a copy has to stand in.
bool HasNoHardLinks(int error) {
  return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EXDEV || error == EMLINK ||
         error == ENOSYS;
}

// Returns `answer` with a leading "~" or "~/" replaced by $HOME, as a shell would have done.
std::string ExpandHome(const std::string& answer) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0' || answer.empty() || answer[0] != '~') return answer;
  if (answer.size() > 1 && answer[1] != '/') return answer;  // ~user is not ours to look up
  return home + answer.substr(1);
}

}  // namespace

PosixPlatform::PosixPlatform(std::string terminalPath, std::FILE* promptOutput)
    : terminalPath_(std::move(terminalPath)), promptOutput_(promptOutput) {
  // localtime_r need not read TZ itself.
  ::tzset();
}

Status PosixPlatform::MapReadOnly(const std::string& path, FileView& view) {
  const std::string resolved = resolver_.Resolve(path);
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it makes no difference to files.
  const int descriptor = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return StatusFromErrno(errno, resolved);
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) {
    const int error = errno;
    ::close(descriptor);
    return StatusFromErrno(error, resolved);
  }
  Status refusal = kOk;
  if (S_ISDIR(info.st_mode)) {
    refusal = kErrorAccessDenied;  // as Windows answers when a directory is opened as a file
  } else if (info.st_size <= 0) {
    refusal = kErrorFileInvalid;  // mmap cannot map zero bytes
  } else if (static_cast<std::uint64_t>(info.st_size) > SIZE_MAX) {
    refusal = kErrorNotEnoughMemory;
  }
  if (refusal != kOk) {
    ::close(descriptor);
    return refusal;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  void* const address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
  const int error = errno;
  ::close(descriptor);  // the view keeps the file
  if (address == MAP_FAILED) return StatusFromErrno(error, resolved);

  view.bytes = static_cast<const std::byte*>(address);
  view.size = size;
  // Only the low 32 bits are kept, as the file formats hold them.
  view.lastWriteTime =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(LocalSeconds(info.st_mtim.tv_sec)));
  return kOk;
}

void PosixPlatform::Unmap(const FileView& view) {
  if (view.bytes == nullptr) return;
  ::munmap(const_cast<void*>(static_cast<const void*>(view.bytes)), static_cast<std::size_t>(view.size));
}

Status PosixPlatform::CreateForWriting(const std::string& path, WriteHandle& file) {
  const std::string resolved = resolver_.Resolve(path);
  // O_EXCL refuses every existing name, a link too; O_NOFOLLOW says the same once more.
  const int descriptor = ::open(resolved.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor < 0) return StatusFromErrno(errno, resolved);
  file = descriptor;
  return kOk;
}

Status PosixPlatform::WriteAll(WriteHandle file, std::span<const std::byte> bytes) {
  return WriteFully(DescriptorOf(file), bytes);
}

void PosixPlatform::StartWriteBack(WriteHandle file, std::uint64_t offset, std::uint64_t length) {
#ifdef SYNC_FILE_RANGE_WRITE
  // Write-out only, neither waiting flag: a call that waits would report, and so take from the
  // fsync, a failure that FlushToDisk must report.
  ::sync_file_range(DescriptorOf(file), static_cast<off_t>(offset), static_cast<off_t>(length),
                    SYNC_FILE_RANGE_WRITE);
#else
  static_cast<void>(file);
  static_cast<void>(offset);
  static_cast<void>(length);
#endif
}

Status PosixPlatform::FlushToDisk(WriteHandle file) {
  while (::fsync(DescriptorOf(file)) != 0) {
    if (errno != EINTR) return StatusFromErrno(errno, {});
  }
  return kOk;
}

Status PosixPlatform::Close(WriteHandle file) {
  // Not retried on EINTR: Linux has released the descriptor by then, and another thread's
  // new file may already hold its number.
  if (::close(DescriptorOf(file)) != 0) return StatusFromErrno(errno, {});
  return kOk;
}

bool PosixPlatform::Exists(const std::string& path) {
  struct stat info {};
  return ::stat(resolver_.Resolve(path).c_str(), &info) == 0;
}

bool PosixPlatform::IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(resolver_.Resolve(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Status PosixPlatform::MakeDirectory(const std::string& path) {
  const std::string resolved = resolver_.Resolve(path);
  if (::mkdir(resolved.c_str(), 0777) != 0) return StatusFromErrno(errno, resolved);
  return kOk;
}

Status PosixPlatform::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  const std::string resolved = resolver_.Resolve(path);
  const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(resolved.c_str()), &::closedir);
  // The missing one is the directory itself, whatever stands above it, as Windows says.
  if (!stream) return errno == ENOENT ? kErrorPathNotFound : StatusFromErrno(errno, resolved);
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(stream.get());
    if (entry == nullptr) break;
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  // readdir answers null both at the end and on failure; only errno tells them apart.
  if (errno != 0) return StatusFromErrno(errno, resolved);
  return kOk;
}

Status PosixPlatform::MoveNoReplace(const std::string& from, const std::string& to) {
  const std::string source = resolver_.Resolve(from);
  // A case variant of `to` resolves to that entry, so it counts as the target existing.
  const std::string target = resolver_.Resolve(to);
  if (RenameNoReplace(source, target) != 0) return RenameFailure(errno, source, target);
  return kOk;
}

Status PosixPlatform::MoveReplacing(const std::string& from, const std::string& to) {
  const std::string source = resolver_.Resolve(from);
  const std::string target = resolver_.Resolve(to);
  if (::rename(source.c_str(), target.c_str()) != 0) return RenameFailure(errno, source, target);
  return kOk;
}

Status PosixPlatform::MakeHardLink(const std::string& existing, const std::string& link) {
  const std::string source = resolver_.Resolve(existing);
  // A case variant of `link` resolves to that entry, so it counts as the name existing.
  const std::string target = resolver_.Resolve(link);
  if (::link(source.c_str(), target.c_str()) == 0) return kOk;
  const int error = errno;
  if (HasNoHardLinks(error)) return kErrorNotSupported;
  return RenameFailure(error, source, target);
}

Status PosixPlatform::RemoveFile(const std::string& path) {
  const std::string resolved = resolver_.Resolve(path);
  if (::unlink(resolved.c_str()) != 0) return StatusFromErrno(errno, resolved);
  return kOk;
}

Status PosixPlatform::RemoveEmptyDirectory(const std::string& path) {
  const std::string resolved = resolver_.Resolve(path);
  if (::rmdir(resolved.c_str()) != 0) return StatusFromErrno(errno, resolved);
  return kOk;
}

Status PosixPlatform::QueryFile(const std::string& path, FileInfo& info) {
  const std::string resolved = resolver_.Resolve(path);
  struct stat facts {};
  if (::stat(resolved.c_str(), &facts) != 0) return StatusFromErrno(errno, resolved);
  if (S_ISDIR(facts.st_mode)) return kErrorAccessDenied;
  info.size = static_cast<std::uint64_t>(facts.st_size);
  info.linkCount = static_cast<std::uint32_t>(facts.st_nlink);
  return kOk;
}

Status PosixPlatform::FlushDirectoryOf(const std::string& path) {
  return SyncDirectory(PathResolver::ParentOf(resolver_.Resolve(path)));
}

Status PosixPlatform::LockFile(const std::string& path, LockKind kind, bool wait, std::string_view text,
                               LockHandle& lock) {
  const std::string resolved = resolver_.Resolve(path);
  const bool exclusive = kind == LockKind::kExclusive;
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW;
  int descriptor = ::open(resolved.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
  // Another user's lock file may be ours to read only, which a shared lock needs no more than.
  if (descriptor < 0 && !exclusive && (errno == EACCES || errno == EROFS))
    descriptor = ::open(resolved.c_str(), O_RDONLY | kFlags);
  if (descriptor < 0) return StatusFromErrno(errno, resolved);
  const auto refuse = [descriptor](Status status) {
    ::close(descriptor);
    return status;
  };
  switch (const int error = LockByte(descriptor, kLockedByteOffset, exclusive, wait)) {
    case 0:
      break;
    case EAGAIN:
    case EACCES:
      return refuse(kErrorLockViolation);
    case ENOLCK:
    case EOPNOTSUPP:
    case EINVAL:
      return refuse(kErrorNotSupported);
    default:
      return refuse(StatusFromErrno(error, resolved));
  }
  if (exclusive) {
    if (::ftruncate(descriptor, 0) != 0) return refuse(StatusFromErrno(errno, resolved));
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(text.data()), text.size());
    if (const Status status = WriteFully(descriptor, bytes); status != kOk) return refuse(status);
  }
  lock = descriptor;
  return kOk;
}

void PosixPlatform::Unlock(LockHandle lock, LockKind kind) {
  const int descriptor = DescriptorOf(lock);
  // Best effort: a text left behind names a run that is gone, which the next holder overwrites.
  if (kind == LockKind::kExclusive) static_cast<void>(::ftruncate(descriptor, 0));
  ::close(descriptor);
}

std::string PosixPlatform::ReadFileStart(const std::string& path, std::size_t limit) {
  const int descriptor = ::open(resolver_.Resolve(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (descriptor < 0) return {};
  std::string text(limit, '\0');
  const ssize_t count = ::pread(descriptor, text.data(), limit, 0);
  ::close(descriptor);
  text.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  return text;
}

std::uint32_t PosixPlatform::ProcessId() { return static_cast<std::uint32_t>(::getpid()); }

std::int64_t PosixPlatform::NowUtc() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::int64_t PosixPlatform::LocalTimeOf(std::int64_t utc) { return LocalSeconds(static_cast<std::time_t>(utc)); }

std::string PosixPlatform::ToUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

SimulatorDirectorySetting PosixPlatform::ExplicitSimulatorDirectory() {
  const char* value = std::getenv("VANTRA2_DIR");
  return {value == nullptr ? std::string() : std::string(value), "VANTRA2_DIR"};
}

std::vector<SimulatorDirectorySetting> PosixPlatform::StoredSimulatorDirectories() {
  std::string directory = ReadStoredDirectory();
  if (directory.empty()) return {};
  return {{std::move(directory), StoredDirectoryPath()}};
}

std::string PosixPlatform::AskForSimulatorDirectory() {
  Terminal terminal(terminalPath_);
  if (!terminal.IsOpen()) return {};
  terminal.Write("The Vantra II directory is not known.\n");
  for (;;) {
    terminal.Write("Enter the directory containing VANTRA2.EXE (an empty line cancels): ");
    const std::optional<std::string> answer = terminal.ReadLine();
    if (!answer || answer->empty()) return {};
    const std::string directory = ExpandHome(*answer);
    struct stat info {};
    const std::string program = resolver_.Resolve(directory + "/VANTRA2.EXE");
    if (::stat(program.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return directory;
    terminal.Write("VANTRA2.EXE not found in " + directory + "\n");
  }
}

Status PosixPlatform::StoreSimulatorDirectory(const std::string& directory) {
  return WriteStoredDirectory(directory);
}

std::string PosixPlatform::SimulatorDirectoryStore() { return StoredDirectoryPath(); }

std::string PosixPlatform::CanonicalSimulatorDirectory(const std::string& directory) {
  std::string absolute = AbsolutePath(directory);
  if (!absolute.empty() && absolute.back() != '/' && absolute.back() != '\\') absolute += '/';
  return absolute;
}

void PosixPlatform::WaitForKeyPress(std::string_view prompt) {
  Terminal terminal(terminalPath_);
  if (!terminal.IsOpen()) return;
  std::fwrite(prompt.data(), 1, prompt.size(), promptOutput_);
  std::fflush(promptOutput_);
  terminal.ReadKeyWithoutEcho();
}

Platform& Default() {
  // Never destroyed: objects with static storage, such as the program-wide search list, may
  // still unmap through it while the program exits.
  static PosixPlatform& platform = *new PosixPlatform();
  return platform;
}

}  // namespace platform
