#include "PodLib/PodList.h"

#include <string>
#include <utility>
#include <vector>

#include "PodLib/OutputFile.h"
#include "PodLib/PodFile.h"
#include "common/Raise.h"
#include "platform/AbsolutePath.h"

namespace {

// The program-wide state, built on first use so that no static initialisation order matters.
// As the platform made it canonical: absolute, ending in a separator; "" until found.
std::string& SimulatorDirectory() {
  static std::string directory;
  return directory;
}

// Returns `text` without the quotes around it, as a path copied from Explorer has them.
std::string WithoutQuotes(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

// The open archives in the order they were opened; lookups walk from the front.
std::vector<PodFile>& SearchList() {
  static std::vector<PodFile> archives;
  return archives;
}

}  // namespace

FoundDirectory FindSimulatorDirectory(const char* directory, platform::Platform& os) {
  SimulatorDirectory().clear();
  const auto take = [&](const std::string& found, DirectoryOrigin origin, std::string source) {
    SimulatorDirectory() = os.CanonicalSimulatorDirectory(found);
    return FoundDirectory{origin, std::move(source)};
  };
  if (directory != nullptr && *directory != '\0') return take(directory, DirectoryOrigin::kGiven, {});
  if (const platform::SimulatorDirectorySetting named = os.ExplicitSimulatorDirectory(); !named.directory.empty())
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

int OpenPod(const std::string& name, platform::Platform& os) {
  const std::string fullPath = FullPath(name, os);
  const std::string upperPath = os.ToUpper(fullPath);
  for (const PodFile& archive : SearchList())
    if (archive.GetName() == upperPath) return 0;
  PodFile archive(os);
  archive.Open(fullPath);
  SearchList().push_back(archive);
  return 0;
}

void CloseAllPods() { SearchList().clear(); }

int FindFile(const std::string& name, FileImage& image, FileSource source, platform::Platform& os) {
  const std::string relativeName = RelativeName(name, os);
  const std::string fullPath = SimulatorDirectory() + relativeName;
  image.Close();
  if (source == FileSource::kLooseOrArchive && os.Exists(fullPath)) return image.Open(fullPath);
  for (const PodFile& archive : SearchList()) {
    const PodEntry entry = archive.FindEntry(relativeName);
    if (entry.IsEmpty()) continue;
    image.Attach(entry.GetData(), entry.GetSize(), relativeName, entry.GetTimeStamp());
    return 0;
  }
  RAISE(platform::kErrorFileNotFound, "Unable to open %s", name.c_str());
}

bool ExtractFile(const std::string& name, Replace replace, platform::Platform& os) {
  const std::string relativeName = RelativeName(name, os);
  const std::string fullPath = SimulatorDirectory() + relativeName;
  if (replace == Replace::kNo && os.Exists(fullPath)) return false;
  FileImage image(os);
  FindFile(relativeName, image, FileSource::kArchivesOnly, os);
  // Written beside the target and moved over it when complete, so a loose file that shadows
  // the archives is never a partial one.
  OutputFile output(os);
  if (const platform::Status status = output.Create(fullPath, Leftovers::kRemove); status != platform::kOk)
    RAISE(status, "Unable to create %s", fullPath.c_str());
  output.Write(image.Bytes());
  output.Commit();
  return true;
}
