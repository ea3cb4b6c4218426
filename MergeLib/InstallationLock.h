#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Platform.h"

// Who holds the installation lock exclusively, as the lock file's text names it.
struct LockHolder {
  std::uint32_t processId = 0;  // 0 when the text names none
  std::string program;
};

// The installation lock: one run that changes the installation at a time, or any number of
// runs that only read it, so that no run loses another's update or sees it half-done. It is a
// byte of KALVORETH\LOCK, which the system lets go of when the process ends however it ends;
// the file itself is never deleted, or two runs could lock two different files. Held until
// destroyed.
class InstallationLock {
 public:
  InstallationLock() = default;  // holds nothing
  ~InstallationLock();
  InstallationLock(InstallationLock&& other) noexcept;
  InstallationLock& operator=(InstallationLock&& other) noexcept;
  InstallationLock(const InstallationLock&) = delete;
  InstallationLock& operator=(const InstallationLock&) = delete;

  // Takes the lock of the simulator directory found last, for `program`, whose process id and
  // name become the file's text when it is exclusive. While another run holds it in conflict,
  // says so on standard error once and waits. Where the file system keeps no locks, says so
  // and goes on without it. When the folder or the file cannot be made, a shared lock goes on
  // without it, and an exclusive one raises as the run's first write would ("Unable to create
  // %s" with the system's code).
  static InstallationLock Take(platform::LockKind kind, std::string_view program, platform::Platform& os);
  // Takes the lock shared without ever waiting: while a run holds it exclusively, returns a
  // lock that holds nothing and that run's holder in `changing`.
  static InstallationLock TakeSharedUnlessChanging(std::string_view program, platform::Platform& os,
                                                   std::optional<LockHolder>& changing);

  // Tells whether this object holds the lock (false when it went on without one).
  bool Held() const { return handle_ != platform::kNoLock; }

 private:
  InstallationLock(platform::LockKind kind, platform::Platform& os) : kind_(kind), os_(&os) {}
  // Takes the lock as Take does; with `wait` false, leaves it when refused and returns false.
  bool Acquire(std::string_view program, bool wait);
  void Release();

  platform::LockKind kind_ = platform::LockKind::kShared;
  platform::Platform* os_ = nullptr;
  platform::LockHandle handle_ = platform::kNoLock;
};
