#include "dbtool/DatabaseSource.h"

#include "PodLib/FileImage.h"
#include "PodLib/PodFile.h"
#include "PodLib/PodList.h"
#include "common/Raise.h"

namespace {

std::string TemplateOf(const std::string& stem) { return "DATABASE\\" + stem + ".DBT"; }

std::string StemOf(std::string_view fileName) { return std::string(fileName.substr(0, fileName.find('.'))); }

// The database in the backup archive SYSTEM\<name>, <name> being "<STEM>.ZEL".
std::string OpenBackup(const std::string& name, ZelDb& db, platform::Platform& os) {
  const std::string stem = StemOf(name);
  PodFile archive(os);
  archive.Open(GetSimulatorDirectory() + "SYSTEM\\" + name);
  const std::string database = "DATABASE\\" + stem + ".DBD";
  const PodEntry entry = archive.FindEntry(database);
  // Named as the file inside its archive, so that messages say where it came from.
  const std::string imageName = "SYSTEM\\" + name + "\\" + database;
  if (entry.IsEmpty()) RAISE(platform::kErrorFileNotFound, "Unable to open %s", imageName.c_str());
  FileImage image(os);
  image.Attach(entry.GetData(), entry.GetSize(), imageName, entry.GetTimeStamp());
  db.Open(image, TemplateOf(stem));
  return stem;
}

std::string OpenFile(const std::string& path, ZelDb& db, platform::Platform& os) {
  FileImage image(os);
  image.Open(path);
  const std::string fileName = os.ToUpper(path.substr(path.find_last_of("/\\") + 1));
  if (fileName.ends_with(".DBD")) {
    const std::string stem = StemOf(fileName);
    db.Open(image, TemplateOf(stem));
    return stem;
  }
  db.Open(image);  // a DEX names its template; any other extension is refused here
  return os.ToUpper(StemOf(db.GetHeader()->GetName()));
}

}  // namespace

std::string OpenDatabaseSource(std::string_view source, ZelDb& db, platform::Platform& os) {
  const std::string name = os.ToUpper(source);
  const bool plainName = name.find_first_of("/\\") == std::string::npos;
  if (plainName && name.find('.') == std::string::npos) {
    FileImage image(os);
    FindFile("DATABASE\\" + name + ".DBD", image, FileSource::kLooseOrArchive, os);
    db.Open(image);
    return name;
  }
  if (plainName && name.ends_with(".ZEL")) return OpenBackup(name, db, os);
  return OpenFile(std::string(source), db, os);
}
