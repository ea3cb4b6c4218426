/*
 * Prepares an installation for a command in stages that build on each other: find the simulator
 * directory, take the lock, open the archives. The directory found is shared state, read back
 * through GetSimulatorDirectory, so the search has to run before anything else here.
 */
#include "dbtool/Installation.h"

#include <string>

#include "PodLib/InstallationLayout.h"
#include "PodLib/PodList.h"
#include "common/Raise.h"

FoundDirectory FindSimulatorDirectoryOf(const CommandContext& context) {
  const FoundDirectory found =
      FindSimulatorDirectory(context.simulatorDirectory ? context.simulatorDirectory->c_str() : nullptr, context.os);
  // A wrong --dir (SYSTEM instead of the folder above it) would otherwise show up as eight
  // missing archives.
  if (found.origin == DirectoryOrigin::kGiven) RequireSimulatorProgram(GetSimulatorDirectory(), context.os);
  return found;
}

void RequireSimulatorProgram(const std::string& directory, platform::Platform& os) {
  if (!HoldsSimulatorProgram(directory, os))
    RAISE(platform::kErrorPathNotFound, "Cannot find Vantra2 directory: no VANTRA2.EXE in %s", directory.c_str());
}

InstallationLock FindInstallation(const CommandContext& context, platform::LockKind kind) {
  FindSimulatorDirectoryOf(context);
  return InstallationLock::Take(kind, kDbToolName, context.os);
}

InstallationLock OpenInstallation(const CommandContext& context) {
  // Locked before the archives are opened, so that a command holding the lock exclusively, such as
  // restore, cannot swap one meanwhile.
  InstallationLock lock = FindInstallation(context);
  CloseAllPods();
  OpenKnownArchives(context.os);
  return lock;
}

bool DatabaseFolderIsBlocked(platform::Platform& os) {
  const std::string folder = GetSimulatorDirectory() + std::string(kDatabaseFolder);
  // A missing folder does not count as blocked.
  return os.Exists(folder) && !os.IsDirectory(folder);
}
