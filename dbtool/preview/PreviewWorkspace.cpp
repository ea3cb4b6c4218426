#include "dbtool/preview/PreviewWorkspace.h"

#include "DbLib/ZelDb.h"
#include "MergeLib/DiskWorkspace.h"
#include "MergeLib/IndexRebuild.h"
#include "PodLib/FileImage.h"
#include "PodLib/SimulatorDirectory.h"

void PreviewWorkspace::OpenDex(const std::string& name, ZelDb& dex) {
  FileImage image(Os());
  image.Open(name);
  if (const auto rewritten = rewrittenDex_.find(image.GetName()); rewritten != rewrittenDex_.end()) {
    // Taken before Close, so the rewritten bytes carry on the disk file's time stamp.
    const std::int32_t timeStamp = image.TimeStamp();
    image.Close();
    image.Attach(rewritten->second.data(), static_cast<std::uint32_t>(rewritten->second.size()),
                 rewritten->first, timeStamp);
  }
  dex.Open(image);
}

void PreviewWorkspace::RewriteDex(const std::string&, ZelDb& dex) {
  rewrittenDex_[dex.GetFileName()] = dex.MakeFile();
}

std::shared_ptr<ZelDb> PreviewWorkspace::Database(const std::string& relativePath) {
  std::shared_ptr<ZelDb>& database = databases_[Os().ToUpper(relativePath)];
  if (database == nullptr) {
    auto loaded = std::make_shared<ZelDb>(Os());
    OpenDatabaseFile(relativePath, *loaded, Os());
    // Stored once opening has succeeded: a throw leaves the slot null, and the next call tries
    // again.
    database = std::move(loaded);
  }
  return database;
}

void PreviewWorkspace::WriteMerged(const std::string& relativePath, std::shared_ptr<ZelDb> merged,
                                   const IndexStep* indexStep) {
  const std::shared_ptr<ZelDb> written = ReadBack(relativePath, std::move(merged));
  if (indexStep == nullptr) return;
  // One at a time, each dropped as soon as it is made: a world-sized database's index files
  // together take most of what its records do.
  ForEachIndexFile(*indexStep, *written, static_cast<std::int32_t>(Os().NowUtc()), [](IndexFileImage&) {});
}

std::shared_ptr<ZelDb> PreviewWorkspace::ReadBack(const std::string& relativePath, std::shared_ptr<ZelDb> merged) {
  const std::vector<std::byte> bytes = merged->MakeFile();
  // Gone before the file is read back, so that the merged database, its file and the copy read
  // from it are never held all at once.
  databases_.erase(Os().ToUpper(relativePath));
  merged.reset();
  FileImage image(Os());
  image.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()), RelativeName(relativePath, Os()), 0);
  auto written = std::make_shared<ZelDb>(Os());
  written->Open(image);
  databases_[Os().ToUpper(relativePath)] = written;
  return written;
}

void PreviewWorkspace::KeepDatabases(const std::function<bool(const std::string& relativePath)>& wanted) {
  std::erase_if(databases_, [&](const auto& database) { return !wanted(database.first); });
}
