/*
 * Previews a run of DEX files by merging them into databases held in memory. Each file is opened,
 * refitted and rekeyed as the switches ask, merged into its target and passed through the index
 * step. The two maps carry state from one file to the next, so files must be previewed in the
 * order of the run. An error ends the file's preview with what was gathered so far and stops the
 * run.
 */
#include "dbtool/MergePreview.h"

#include <algorithm>

#include "MergeLib/IndexRebuild.h"
#include "MergeLib/KnownDatabases.h"
#include "PodLib/PodList.h"
#include "common/DivertedMessages.h"

int DexPreview::Count(MergeChange change) const {
  return static_cast<int>(
      std::count_if(changes.begin(), changes.end(),
                    [&](const PreviewedChange& previewed) { return previewed.change == change; }));
}

MergePreview::MergePreview(MergeSwitches switches, MapDetail detail, platform::Platform& os)
    : switches_(switches), detail_(detail), os_(os) {}

DexPreview MergePreview::Preview(const std::string& name) {
  DexPreview preview;
  preview.dex = name;
  if (stopped_) return preview;
  preview.reached = true;
  const DivertedMessages muted(DivertedMessages::Kept::kNothing);
  try {
    Run(name, preview);
  } catch (const LocatedException& error) {
    // The merge's own failure: the report of this file, not of the command.
    preview.error = error;
    stopped_ = true;
  }
  return preview;
}

void MergePreview::Run(const std::string& name, DexPreview& preview) {
  ZelDb dex(os_);
  OpenDex(name, dex);
  preview.database = dex.GetHeader()->GetName();
  if (switches_.updateSizes) {
    preview.recordSize = FitRecordSize(dex);
    if (preview.recordSize) KeepRewritten(dex);
  }
  if (switches_.matchRunways && HoldsRunways(dex, os_)) {
    // The keys come from the runway database as earlier files of the run left it, since Database
    // returns the merged copy once there is one.
    preview.runwayKeys = AdoptRunwayKeys(dex, Database(kRunwayDatabasePath));
    if (!preview.runwayKeys.empty()) {
      // The run rewrites only a file whose records have its template's size.
      dex.CheckRecordSize();
      KeepRewritten(dex);
    }
  }
  dex.CheckRecordSize();

  const std::string relativePath = "DATABASE\\" + preview.database;
  ZelDb& target = Database(relativePath);
  target.CheckRecordSize();
  // Null for a database outside the known table: it is merged all the same, but gets no index
  // step.
  const KnownDatabase* known = FindKnownDatabaseFile(os_.ToUpper(preview.database));
  const RecordPositions positions(known, target.GetTemplate());
  preview.hasPositions = positions.HasFields();
  if (detail_ == MapDetail::kMap) {
    PositionGrid& existing = preview.existing.emplace();
    // Read before Merge changes `target`, so the grid shows only the records from before this
    // file.
    for (std::int32_t i = 0; i < target.GetRecordCount(); ++i)
      if (const std::optional<GeoPoint> point = positions.Of(target.GetRecord(i))) existing.Add(*point);
  }
  target.Merge(dex, [&](MergeChange change, const ZelDbRecord& record) {
    preview.changes.push_back({change, record.GetFieldText(0),
                               change == MergeChange::kAlreadyDeleted ? std::nullopt : positions.Of(record)});
  });
  // This call destroys the database `target` refers to, because it replaces the map entry that
  // owns it. Only `written` may be used afterwards.
  const ZelDb& written = StoreMerged(relativePath, target);
  if (known != nullptr && known->indexStep != nullptr)
    MakeIndexFiles(*known->indexStep, written, static_cast<std::int32_t>(os_.NowUtc()));
}

void MergePreview::OpenDex(const std::string& name, ZelDb& dex) {
  FileImage image(os_);
  image.Open(name);
  // The file on disk is opened even when rewritten bytes exist, because its image supplies the
  // name to look them up by and the time stamp.
  if (const auto rewritten = rewrittenDex_.find(image.GetName()); rewritten != rewrittenDex_.end()) {
    const std::int32_t timeStamp = image.TimeStamp();
    image.Close();
    image.Attach(rewritten->second.data(), static_cast<std::uint32_t>(rewritten->second.size()),
                 rewritten->first, timeStamp);
  }
  dex.Open(image);
}

// When -S and -R both rewrite a file, the second call replaces the first one's bytes with bytes
// that hold both changes.
void MergePreview::KeepRewritten(ZelDb& dex) { rewrittenDex_[dex.GetFileName()] = dex.MakeFile(); }

ZelDb& MergePreview::Database(const std::string& relativePath) {
  // Creates an empty entry on first use. It is filled only after the load succeeds, so a failed
  // load leaves it null. References to other databases stay valid, as a map does not move its
  // elements.
  std::unique_ptr<ZelDb>& database = databases_[os_.ToUpper(relativePath)];
  if (database == nullptr) {
    auto loaded = std::make_unique<ZelDb>(os_);
    FileImage image(os_);
    FindFile(relativePath, image, FileSource::kLooseOrArchive, os_);
    loaded->Open(image);
    database = std::move(loaded);
  }
  return *database;
}

const ZelDb& MergePreview::StoreMerged(const std::string& relativePath, ZelDb& merged) {
  merged.Sort();
  const std::vector<std::byte> bytes = merged.MakeFile();
  // Replaced only now: `merged` is the stored database itself.
  std::unique_ptr<ZelDb>& stored = databases_[os_.ToUpper(relativePath)];
  // The new database is fully opened from `bytes` before the assignment destroys `merged`.
  stored = OpenFromBytes(bytes, relativePath);
  return *stored;
}

std::unique_ptr<ZelDb> MergePreview::OpenFromBytes(const std::vector<std::byte>& bytes,
                                                   const std::string& relativePath) {
  FileImage image(os_);
  image.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()), RelativeName(relativePath, os_), 0);
  auto database = std::make_unique<ZelDb>(os_);
  database->Open(image);
  return database;
}
