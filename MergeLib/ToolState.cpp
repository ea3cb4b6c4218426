/*
 * Builds paths in one folder under the simulator directory, asked for anew on each call, and
 * creates that folder on demand.
 */
#include "MergeLib/ToolState.h"

#include "PodLib/SimulatorDirectory.h"

namespace {

constexpr std::string_view kFolder = "KALVORETH";

}  // namespace

std::string ToolStatePath(std::string_view relative) {
  // No separator is added before kFolder, so the directory must already end in one.
  std::string path = GetSimulatorDirectory();
  path += kFolder;
  path += '\\';
  path += relative;
  return path;
}

platform::Status MakeToolStateFolder(platform::Platform& os) {
  const std::string folder = GetSimulatorDirectory() + std::string(kFolder);
  if (os.IsDirectory(folder)) return platform::kOk;
  return os.MakeDirectory(folder);
}
