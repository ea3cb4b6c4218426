#include "platform/win32/Win32Platform.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <string_view>

#include "platform/win32/ConsoleKey.h"
#include "platform/win32/FileTimeSeconds.h"
#include "platform/win32/FolderBrowser.h"
#include "platform/win32/RegistryDirectory.h"
#include "platform/win32/ScopedHandle.h"
#include "platform/win32/WindowsHeaders.h"

namespace platform {
namespace {

Status LastError() { return static_cast<Status>(::GetLastError()); }

HANDLE HandleOf(WriteHandle file) { return reinterpret_cast<HANDLE>(file); }

// Ends a directory search of FindFirstFileA.
struct SearchCloser {
  void operator()(HANDLE search) const { ::FindClose(search); }
};

}  // namespace

Status Win32Platform::MapReadOnly(const std::string& path, FileView& view) {
  ScopedHandle file(
      ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file.IsValid()) return LastError();
  DWORD high = 0;
  // A size whose low half is all ones is told from a failure by the last error alone.
  ::SetLastError(NO_ERROR);
  const DWORD low = ::GetFileSize(file.Get(), &high);
  if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) return LastError();
  const std::uint64_t size = std::uint64_t{high} << 32 | low;
  const std::int32_t lastWriteTime = LocalLastWriteSeconds(file.Get());

  ScopedHandle mapping(::CreateFileMappingA(file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  // An empty file fails here, with ERROR_FILE_INVALID.
  const Status mappingStatus = mapping.IsValid() ? kOk : LastError();
  file.Close();  // the mapping object keeps the file
  if (mappingStatus != kOk) return mappingStatus;
  const void* const address = ::MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0);
  const Status viewStatus = address != nullptr ? kOk : LastError();
  mapping.Close();  // the view keeps the mapping object
  if (viewStatus != kOk) return viewStatus;

  view.bytes = static_cast<const std::byte*>(address);
  view.size = size;
  view.lastWriteTime = lastWriteTime;
  return kOk;
}

void Win32Platform::Unmap(const FileView& view) {
  if (view.bytes != nullptr) ::UnmapViewOfFile(view.bytes);
}

Status Win32Platform::CreateForWriting(const std::string& path, WriteHandle& file) {
  // CREATE_NEW refuses every existing name, a link too.
  const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Windows says ERROR_FILE_EXISTS here, where a move or a new directory says ERROR_ALREADY_EXISTS.
    const Status status = LastError();
    return status == ERROR_FILE_EXISTS ? kErrorAlreadyExists : status;
  }
  file = reinterpret_cast<WriteHandle>(handle);
  return kOk;
}

Status Win32Platform::WriteAll(WriteHandle file, std::span<const std::byte> bytes) {
  // WriteFile counts in 32 bits; a gigabyte per call stays well within that.
  constexpr std::size_t kMostPerCall = std::size_t{1} << 30;
  while (!bytes.empty()) {
    const DWORD asked = static_cast<DWORD>(std::min(bytes.size(), kMostPerCall));
    DWORD written = 0;
    if (!::WriteFile(HandleOf(file), bytes.data(), asked, &written, nullptr)) return LastError();
    // A write that takes nothing without an error only happens when no room is left.
    if (written == 0) return kErrorDiskFull;
    bytes = bytes.subspan(written);
  }
  return kOk;
}

void Win32Platform::StartWriteBack(WriteHandle /*file*/, std::uint64_t /*offset*/, std::uint64_t /*length*/) {}

Status Win32Platform::FlushToDisk(WriteHandle file) {
  if (!::FlushFileBuffers(HandleOf(file))) return LastError();
  return kOk;
}

Status Win32Platform::Close(WriteHandle file) {
  if (!::CloseHandle(HandleOf(file))) return LastError();
  return kOk;
}

bool Win32Platform::Exists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Win32Platform::IsDirectory(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Status Win32Platform::MakeDirectory(const std::string& path) {
  if (!::CreateDirectoryA(path.c_str(), nullptr)) return LastError();
  return kOk;
}

Status Win32Platform::ListDirectory(const std::string& path, std::vector<std::string>& names) {
  const bool endsInSeparator = !path.empty() && (path.back() == '\\' || path.back() == '/');
  WIN32_FIND_DATAA found{};
  const HANDLE first = ::FindFirstFileA((path + (endsInSeparator ? "*" : "\\*")).c_str(), &found);
  names.clear();
  if (first == INVALID_HANDLE_VALUE) {
    const Status status = LastError();
    // Windows names the pattern's fault (ERROR_INVALID_NAME, ERROR_DIRECTORY, ...) where the
    // directory itself is missing or a file; every platform says the path is not found.
    if (!IsDirectory(path)) return kErrorPathNotFound;
    // Only the root of an empty drive has no "." entry to find.
    return status == ERROR_FILE_NOT_FOUND ? kOk : status;
  }
  const std::unique_ptr<void, SearchCloser> search(first);
  do {
    const std::string_view name(found.cFileName);
    if (name != "." && name != "..") names.emplace_back(name);
  } while (::FindNextFileA(search.get(), &found));
  if (const Status status = LastError(); status != ERROR_NO_MORE_FILES) return status;
  return kOk;
}

Status Win32Platform::MoveNoReplace(const std::string& from, const std::string& to) {
  if (!::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return LastError();
  return kOk;
}

Status Win32Platform::MoveReplacing(const std::string& from, const std::string& to) {
  // Windows refuses to replace a read-only file (an archive copied from a CD keeps the
  // attribute), where POSIX asks only for the right to change the folder. The attribute
  // belongs to the file, not the name, so another name of it (a backup) loses it too; its
  // bytes stay as they are. Put back should the move fail.
  const DWORD attributes = ::GetFileAttributesA(to.c_str());
  const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly && !::SetFileAttributesA(to.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})) return LastError();
  if (!::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const Status status = LastError();
    if (readOnly) ::SetFileAttributesA(to.c_str(), attributes);
    return status;
  }
  return kOk;
}

Status Win32Platform::MakeHardLink(const std::string& existing, const std::string& link) {
  if (::CreateHardLinkA(link.c_str(), existing.c_str(), nullptr)) return kOk;
  const Status status = LastError();
  // FAT and most network shares answer with one of these.
  if (status == ERROR_NOT_SUPPORTED || status == ERROR_INVALID_FUNCTION) return kErrorNotSupported;
  return status;
}

Status Win32Platform::RemoveFile(const std::string& path) {
  if (!::DeleteFileA(path.c_str())) return LastError();
  return kOk;
}

Status Win32Platform::RemoveEmptyDirectory(const std::string& path) {
  if (!::RemoveDirectoryA(path.c_str())) return LastError();
  return kOk;
}

Status Win32Platform::QueryFile(const std::string& path, FileInfo& info) {
  // No access asked for: the size and the count of names need none, and no sharing is refused.
  const ScopedHandle file(::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file.IsValid()) return LastError();
  BY_HANDLE_FILE_INFORMATION facts{};
  if (!::GetFileInformationByHandle(file.Get(), &facts)) return LastError();
  info.size = std::uint64_t{facts.nFileSizeHigh} << 32 | facts.nFileSizeLow;
  info.linkCount = facts.nNumberOfLinks;
  return kOk;
}

Status Win32Platform::FlushDirectoryOf(const std::string&) {
  // Windows offers no directory flush; both moves write through instead.
  return kOk;
}

Status Win32Platform::LockFile(const std::string& path, LockKind kind, bool wait, std::string_view text,
                               LockHandle& lock) {
  const bool exclusive = kind == LockKind::kExclusive;
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  ScopedHandle file(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  // Another user's lock file may be ours to read only, which a shared lock needs no more than.
  if (!file.IsValid() && !exclusive && (::GetLastError() == ERROR_ACCESS_DENIED || ::GetLastError() == ERROR_WRITE_PROTECT))
    file = ScopedHandle(::CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file.IsValid()) return LastError();
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(kLockedByteOffset);
  at.OffsetHigh = static_cast<DWORD>(kLockedByteOffset >> 32);
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  while (!::LockFileEx(file.Get(), flags, 0, 1, 0, &at)) {
    const Status status = LastError();
    if (status == ERROR_NOT_SUPPORTED || status == ERROR_INVALID_FUNCTION) return kErrorNotSupported;
    if (status != ERROR_LOCK_VIOLATION || !wait) return status;
    constexpr DWORD kPollMilliseconds = 50;
    ::Sleep(kPollMilliseconds);
  }
  if (exclusive) {
    if (::SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER || !::SetEndOfFile(file.Get()))
      return LastError();
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(text.data()), text.size());
    if (const Status status = WriteAll(reinterpret_cast<WriteHandle>(file.Get()), bytes); status != kOk) return status;
  }
  lock = reinterpret_cast<LockHandle>(file.Release());
  return kOk;
}

void Win32Platform::Unlock(LockHandle lock, LockKind kind) {
  const ScopedHandle file(reinterpret_cast<HANDLE>(lock));
  // Best effort: a text left behind names a run that is gone, which the next holder overwrites.
  if (kind == LockKind::kExclusive && ::SetFilePointer(file.Get(), 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER)
    ::SetEndOfFile(file.Get());
}

std::string Win32Platform::ReadFileStart(const std::string& path, std::size_t limit) {
  const ScopedHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file.IsValid()) return {};
  std::string text(std::min<std::size_t>(limit, MAXDWORD), '\0');
  DWORD count = 0;
  if (!::ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &count, nullptr)) count = 0;
  text.resize(count);
  return text;
}

std::uint32_t Win32Platform::ProcessId() { return ::GetCurrentProcessId(); }

std::int64_t Win32Platform::NowUtc() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::int64_t Win32Platform::LocalTimeOf(std::int64_t utc) {
  const std::uint64_t intervals = FileTimeOf(utc);
  const FILETIME utcTime{static_cast<DWORD>(intervals), static_cast<DWORD>(intervals >> 32)};
  SYSTEMTIME utcClock{};
  SYSTEMTIME localClock{};
  FILETIME localTime{};
  if (!::FileTimeToSystemTime(&utcTime, &utcClock) ||
      !::SystemTimeToTzSpecificLocalTime(nullptr, &utcClock, &localClock) ||
      !::SystemTimeToFileTime(&localClock, &localTime))
    return utc;
  return WholeSecondsSince1970(std::uint64_t{localTime.dwHighDateTime} << 32 | localTime.dwLowDateTime);
}

std::string Win32Platform::ToUpper(std::string_view text) {
  std::string upper(text);
  // CharUpperBuffA counts in 32 bits.
  constexpr std::size_t kMostPerCall = MAXDWORD;
  for (std::size_t done = 0; done < upper.size(); done += kMostPerCall) {
    const DWORD count = static_cast<DWORD>(std::min(upper.size() - done, kMostPerCall));
    ::CharUpperBuffA(upper.data() + done, count);
  }
  return upper;
}

SimulatorDirectorySetting Win32Platform::ExplicitSimulatorDirectory() { return {}; }

std::vector<SimulatorDirectorySetting> Win32Platform::StoredSimulatorDirectories() {
  std::vector<SimulatorDirectorySetting> stored;
  for (const RegistryView view : {RegistryView::k32Bit, RegistryView::k64Bit}) {
    std::string directory = ReadRegistryDirectory(view);
    if (!directory.empty()) stored.push_back({std::move(directory), RegistryDirectoryPlace(view)});
  }
  return stored;
}

std::string Win32Platform::AskForSimulatorDirectory() { return BrowseForSimulatorDirectory(); }

Status Win32Platform::StoreSimulatorDirectory(const std::string& directory) {
  return WriteRegistryDirectory(directory, RegistryView::k32Bit);
}

std::string Win32Platform::SimulatorDirectoryStore() { return RegistryDirectoryPlace(RegistryView::k32Bit); }

std::string Win32Platform::CanonicalSimulatorDirectory(const std::string& directory) {
  if (directory.empty()) return {};
  std::string canonical = ToUpper(directory);
  if (canonical.back() != '\\') canonical += '\\';
  return canonical;
}

void Win32Platform::WaitForKeyPress(std::string_view prompt) { WaitForConsoleKey(prompt); }

Platform& Default() {
  // Never destroyed: objects with static storage, such as the program-wide search list, may
  // still unmap through it while the program exits.
  static Win32Platform& platform = *new Win32Platform();
  return platform;
}

}  // namespace platform
