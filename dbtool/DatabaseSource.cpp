#include "dbtool/DatabaseSource.h"

#include "MergeLib/DiskWorkspace.h"
#include "PodLib/FileImage.h"
#include "PodLib/InstallationLayout.h"
#include "PodLib/PodFile.h"
#include "PodLib/PodList.h"
#include "PodLib/SimulatorDirectory.h"
#include "common/FileName.h"
#include "common/Raise.h"
#include "dbtool/NamingFile.h"

namespace {

// Attaches `image` to file `path` (DATABASE\...) of the backup archive `archive`, named
// `archiveName` (SYSTEM\<STEM>.ZEL). Raises 2 "Unable to open %s" when the archive lacks it.
void AttachBackupFile(const PodFile& archive, const std::string& archiveName, const std::string& path,
                      FileImage& image) {
  const PodEntry entry = archive.FindEntry(path);
  // Named as the file inside its archive, so that messages say where it came from.
  const std::string imageName = archiveName + "\\" + path;
  if (entry.IsEmpty()) RAISE(platform::kErrorFileNotFound, "Unable to open %s", imageName.c_str());
  image.Attach(entry.GetData(), entry.GetSize(), imageName, entry.GetTimeStamp());
}

// The database in the backup archive SYSTEM\<name>, <name> being "<STEM>.ZEL", read with the
// template kept beside it: the backup is whole on its own, whatever state the current archive,
// or a loose template, is in.
std::string OpenBackup(const std::string& name, ZelDb& db, platform::Platform& os) {
  const std::string stem(Stem(name));
  const std::string archiveName = InSystemFolder(name);
  PodFile archive(os);
  archive.Open(GetSimulatorDirectory() + archiveName);
  FileImage image(os);
  AttachBackupFile(archive, archiveName, InDatabaseFolder(stem + ".DBD"), image);
  FileImage templateImage(os);
  AttachBackupFile(archive, archiveName, TemplatePathOf(stem), templateImage);
  db.Open(image, templateImage);
  return stem;
}

std::string OpenFile(const std::string& path, ZelDb& db, platform::Platform& os) {
  FileImage image(os);
  image.Open(path);
  const std::string fileName = os.ToUpper(BaseName(path));
  if (fileName.ends_with(".DBD")) {
    const std::string stem(Stem(fileName));
    NamingFile(path, [&] { db.Open(image, TemplatePathOf(stem)); });
    return stem;
  }
  NamingFile(path, [&] { db.Open(image); });  // a DEX names its template; any other extension is refused here
  return os.ToUpper(Stem(db.GetHeader()->GetName()));
}

}  // namespace

bool NamesBackup(std::string_view source, platform::Platform& os) {
  const std::string name = os.ToUpper(source);
  return name.find_first_of("/\\") == std::string::npos && name.ends_with(".ZEL");
}

std::string OpenDatabaseSource(std::string_view source, ZelDb& db, platform::Platform& os) {
  const std::string name = os.ToUpper(source);
  if (NamesBackup(source, os)) return OpenBackup(name, db, os);
  const bool plainName = name.find_first_of("/\\") == std::string::npos;
  if (plainName && name.find('.') == std::string::npos) {
    OpenDatabaseFile(InDatabaseFolder(name + ".DBD"), db, os);
    return name;
  }
  return OpenFile(std::string(source), db, os);
}
