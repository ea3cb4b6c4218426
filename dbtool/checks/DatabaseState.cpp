#include "dbtool/checks/DatabaseState.h"

#include "DbLib/ZelDbdHeader.h"
#include "PodLib/MappedFile.h"
#include "PodLib/PodFile.h"
#include "PodLib/SimulatorDirectory.h"
#include "common/LocatedException.h"

namespace {

std::optional<FileFacts> Facts(const std::string& relativePath, platform::Platform& os) {
  const std::string path = GetSimulatorDirectory() + relativePath;
  if (!os.Exists(path)) return std::nullopt;
  platform::FileView view;
  // An empty file cannot be mapped, nor an unreadable one: their size and time stay unknown.
  if (os.MapReadOnly(path, view) != platform::kOk) return FileFacts{relativePath, 0, std::nullopt};
  FileFacts facts{relativePath, view.size, view.lastWriteTime};
  os.Unmap(view);
  return facts;
}

// Returns the record count of the archive's database file, or the report of why it cannot be read.
std::optional<std::int32_t> CountRecords(const std::string& archivePath, const std::string& databaseName,
                                         std::string& problem, platform::Platform& os) {
  // Status reports a damaged archive among the other facts instead of stopping at it.
  try {
    PodFile archive(os);
    archive.Open(GetSimulatorDirectory() + archivePath);
    const PodEntry entry = archive.FindEntry(databaseName);
    if (entry.IsEmpty()) {
      problem = archivePath + " holds no " + databaseName;
      return std::nullopt;
    }
    if (entry.GetSize() < ZelDbdHeader::kSize) {
      problem = databaseName + " in " + archivePath + " is shorter than its header";
      return std::nullopt;
    }
    ZelDbdHeader header;
    header.ReadFromMemory({entry.GetData(), entry.GetSize()});
    return header.GetRecordCount();
  } catch (const LocatedException& error) {
    problem = error.Message();
    return std::nullopt;
  }
}

}  // namespace

DatabaseState DatabaseState::Inspect(const KnownDatabase& database, platform::Platform& os) {
  DatabaseState state;
  state.database = &database;
  state.archive = Facts(state.database->ArchivePath(), os);
  if (state.archive)
    state.records =
        CountRecords(state.database->ArchivePath(), database.DatabasePath(), state.archiveProblem, os);
  state.backup = Facts(state.database->BackupPath(), os);
  for (const std::string& file : database.PackedFiles())
    if (std::optional<FileFacts> facts = Facts(file, os)) state.loose.push_back(*facts);
  state.leftover = Facts(state.database->NewArchivePath(), os);
  return state;
}
