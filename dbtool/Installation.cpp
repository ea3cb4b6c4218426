#include "dbtool/Installation.h"

#include <string>

#include "PodLib/PodList.h"

void FindInstallation(const CommandContext& context) {
  FindSimulatorDirectory(context.simulatorDirectory ? context.simulatorDirectory->c_str() : nullptr, context.os);
}

void OpenInstallation(const CommandContext& context) {
  FindInstallation(context);
  CloseAllPods();
  for (const KnownDatabase& database : KnownDatabases())
    OpenPod(std::string("SYSTEM\\") + database.stem + ".POD", context.os);
}

bool DatabaseFolderIsBlocked(platform::Platform& os) {
  const std::string folder = GetSimulatorDirectory() + "DATABASE";
  return os.Exists(folder) && !os.IsDirectory(folder);
}

const KnownDatabase* DatabaseNamed(std::string_view name, platform::Platform& os) {
  return FindKnownDatabase(os.ToUpper(name));
}
