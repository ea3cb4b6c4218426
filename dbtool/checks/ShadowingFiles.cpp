/*
 * Deletes a database's loose files and then its leftover, if there is one, stopping at the first
 * removal that fails.
 */
#include "dbtool/checks/ShadowingFiles.h"

#include <string>

#include "PodLib/SimulatorDirectory.h"
#include "common/MessageSink.h"
#include "common/Raise.h"

namespace {

void Remove(const std::string& relativePath, platform::Platform& os) {
  const std::string path = GetSimulatorDirectory() + relativePath;
  // Printed before the attempt, so a file that cannot be removed has been announced too, by its
  // relative path.
  MessageSink::Instance().Print("Removing %s\n", relativePath.c_str());
  if (const platform::Status status = os.RemoveFile(path); status != platform::kOk)
    RAISE(status, "Error deleting %s", path.c_str());
}

}  // namespace

void RemoveShadowingFiles(const DatabaseState& state, platform::Platform& os) {
  for (const FileFacts& file : state.loose) Remove(file.path, os);
  if (state.leftover) Remove(state.leftover->path, os);
}
