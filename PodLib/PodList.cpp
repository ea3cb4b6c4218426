#include "PodLib/PodList.h"

#include <string>
#include <utility>
#include <vector>

#include "PodLib/OutputFile.h"
#include "PodLib/PodFile.h"
#include "PodLib/SimulatorDirectory.h"
#include "common/Raise.h"

namespace {

// The open archives in the order they were opened; lookups walk from the front. Built on
// first use so that no static initialisation order matters.
std::vector<PodFile>& SearchList() {
  static std::vector<PodFile> archives;
  return archives;
}

// Returns the open archive at `fullPath`, or null.
const PodFile* FindOpenPod(const std::string& fullPath, platform::Platform& os) {
  const std::string upperPath = os.ToUpper(fullPath);
  for (const PodFile& archive : SearchList())
    if (archive.GetName() == upperPath) return &archive;
  return nullptr;
}

}  // namespace

int OpenPod(const std::string& name, platform::Platform& os) {
  const std::string fullPath = FullPath(name, os);
  if (FindOpenPod(fullPath, os) != nullptr) return 0;
  PodFile archive(os);
  archive.Open(fullPath);
  SearchList().push_back(archive);
  return 0;
}

void CloseAllPods() { SearchList().clear(); }

bool OpenPodHolds(const std::string& archiveName, const std::string& name, platform::Platform& os) {
  const PodFile* archive = FindOpenPod(FullPath(archiveName, os), os);
  return archive != nullptr && !archive->FindEntry(RelativeName(name, os)).IsEmpty();
}

int FindFile(const std::string& name, FileImage& image, FileSource source, platform::Platform& os) {
  const std::string relativeName = RelativeName(name, os);
  const std::string fullPath = GetSimulatorDirectory() + relativeName;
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
  const std::string fullPath = GetSimulatorDirectory() + relativeName;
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
