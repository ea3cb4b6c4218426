#include "PodLib/SimulatorDirectory.h"

#include <utility>

#include "common/Raise.h"
#include "platform/AbsolutePath.h"

namespace {

// Built on first use so that no static initialisation order matters. As the platform made it
// canonical: absolute, ending in a separator; "" until found.
std::string& SimulatorDirectory() {
  static std::string directory;
  return directory;
}

// Returns `text` without the quotes around it, as a path copied from Explorer has them.
std::string WithoutQuotes(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

FoundDirectory FindSimulatorDirectory(const char* directory, platform::Platform& os) {
  SimulatorDirectory().clear();
  const auto take = [&](const std::string& found, DirectoryOrigin origin, std::string source) {
    SimulatorDirectory() = os.CanonicalSimulatorDirectory(found);
    return FoundDirectory{origin, std::move(source)};
  };
  if (directory != nullptr && *directory != '\0') return take(directory, DirectoryOrigin::kGiven, {});
  if (const platform::SimulatorDirectorySetting named = os.ExplicitSimulatorDirectory();
      !named.directory.empty())
    return take(named.directory, DirectoryOrigin::kExplicit, named.source);
  for (const platform::SimulatorDirectorySetting& stored : os.StoredSimulatorDirectories()) {
    // A relative value would depend on wherever the run starts.
    const std::string found = WithoutQuotes(stored.directory);
    if (platform::IsAbsolutePath(found) && HoldsSimulatorProgram(found, os))
      return take(found, DirectoryOrigin::kStored, stored.source);
  }
  // The user's choice counts only once it is stored, so the next run finds it without asking.
  if (const std::string chosen = platform::AbsolutePath(os.AskForSimulatorDirectory());
      !chosen.empty() && os.StoreSimulatorDirectory(chosen) == platform::kOk)
    return take(chosen, DirectoryOrigin::kChosen, os.SimulatorDirectoryStore());
  RAISE(platform::kErrorPathNotFound, "Cannot find Vantra2 directory");
}

bool HoldsSimulatorProgram(const std::string& directory, platform::Platform& os) {
  const std::string program = os.CanonicalSimulatorDirectory(directory) + "VANTRA2.EXE";
  return os.Exists(program) && !os.IsDirectory(program);
}

std::string GetSimulatorDirectory() { return SimulatorDirectory(); }

std::string RelativeName(const std::string& name, platform::Platform& os) {
  std::string upperName = os.ToUpper(name);
  // On POSIX the directory keeps its case, so the front is compared in upper case on both sides.
  const std::string upperDirectory = os.ToUpper(SimulatorDirectory());
  if (!upperDirectory.empty() && upperName.compare(0, upperDirectory.size(), upperDirectory) == 0)
    upperName.erase(0, upperDirectory.size());
  return upperName;
}

std::string FullPath(const std::string& name, platform::Platform& os) {
  return SimulatorDirectory() + RelativeName(name, os);
}
