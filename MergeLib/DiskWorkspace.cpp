#include "MergeLib/DiskWorkspace.h"

#include <memory>

#include "DbLib/ZelDb.h"
#include "MergeLib/IndexRebuild.h"
#include "PodLib/FileImage.h"
#include "PodLib/PodList.h"
#include "PodLib/SimulatorDirectory.h"
#include "platform/ReleaseReadPages.h"

void DiskWorkspace::OpenDex(const std::string& name, ZelDb& dex) {
  // The database holds its own copy of the records, so the mapping goes at once: the file may
  // be rewritten next.
  FileImage image(Os());
  image.Open(name);
  dex.Open(image);
}

void DiskWorkspace::RewriteDex(const std::string& name, ZelDb& dex) { dex.Write(name, Leftovers::kRemove); }

std::shared_ptr<ZelDb> DiskWorkspace::Database(const std::string& relativePath) {
  auto database = std::make_shared<ZelDb>(Os());
  OpenDatabaseFile(relativePath, *database, Os());
  return database;
}

void DiskWorkspace::WriteMerged(const std::string& relativePath, std::shared_ptr<ZelDb> merged,
                                const IndexStep* indexStep) {
  // The index files are made from the merged records while the database file is written.
  std::unique_ptr<IndexRebuild> index;
  if (indexStep != nullptr)
    index = BeginIndexRebuild(*indexStep, *merged, static_cast<std::int32_t>(Os().NowUtc()), Os());
  merged->Write(GetSimulatorDirectory() + relativePath, Leftovers::kRemove);
  if (index) index->Write();
}

void OpenDatabaseFile(const std::string& relativePath, ZelDb& database, platform::Platform& os) {
  // Closed once the database is loaded: it may map the very file that a later write replaces.
  FileImage image(os);
  FindFile(relativePath, image, FileSource::kLooseOrArchive, os);
  database.Open(image);
  // The database holds its own copy; an archive's view stays mapped until the pack step, and
  // its pages read here would otherwise stay counted against the run beside that copy.
  platform::ReleaseReadPages(image.Bytes());
}
