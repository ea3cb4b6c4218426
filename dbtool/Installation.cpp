#include "dbtool/Installation.h"

#include <string>

#include "PodLib/PodList.h"

void FindSimulatorDirectoryOf(const CommandContext& context) {
  FindSimulatorDirectory(context.simulatorDirectory ? context.simulatorDirectory->c_str() : nullptr, context.os);
}

InstallationLock FindInstallation(const CommandContext& context, platform::LockKind kind) {
  FindSimulatorDirectoryOf(context);
  return InstallationLock::Take(kind, kDbToolName, context.os);
}

InstallationLock OpenInstallation(const CommandContext& context) {
  InstallationLock lock = FindInstallation(context);
  CloseAllPods();
  for (const KnownDatabase& database : KnownDatabases())
    OpenPod(std::string("SYSTEM\\") + database.stem + ".POD", context.os);
  return lock;
}

bool DatabaseFolderIsBlocked(platform::Platform& os) {
  const std::string folder = GetSimulatorDirectory() + "DATABASE";
  return os.Exists(folder) && !os.IsDirectory(folder);
}

const KnownDatabase* DatabaseNamed(std::string_view name, platform::Platform& os) {
  return FindKnownDatabase(os.ToUpper(name));
}
