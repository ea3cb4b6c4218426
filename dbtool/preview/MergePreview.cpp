#include "dbtool/preview/MergePreview.h"

#include <algorithm>
#include <cstdint>

#include "MergeLib/MergeSequence.h"
#include "common/DivertedMessages.h"
#include "dbtool/preview/PreviewWorkspace.h"
#include "dbtool/preview/RunTargets.h"

namespace {

// Fills in what one DEX file does as the merge tells it, so that a merge that stops leaves
// what it did before.
class PreviewListener final : public MergeListener {
 public:
  PreviewListener(DexPreview& preview, MapDetail detail) : preview_(preview), detail_(detail) {}

  void DexOpened(const ZelDb& dex) override {
    preview_.database = dex.GetHeader()->GetName();
    // The merge tells one change per DEX record: room for them all at once, rather than a
    // list that doubles as it grows and holds up to twice what it needs.
    preview_.changes.reserve(static_cast<std::size_t>(dex.GetRecordCount()));
  }
  void RecordSizeFitted(const RecordSizeChange& change) override { preview_.recordSize = change; }
  void RunwayKeysAdopted(const std::vector<RunwayKeyChange>& changes) override {
    preview_.runwayKeys = changes;
  }
  void MergeStarting(const ZelDb& target, const KnownDatabase* known) override {
    const RecordPositions& positions = positions_.emplace(known, target.GetTemplate());
    preview_.hasPositions = positions.HasFields();
    if (detail_ != MapDetail::kMap) return;
    PositionGrid& existing = preview_.existing.emplace();
    // Views, not GetRecord's handles: a handle made for each of a world's records would stay
    // with the database as long as it does.
    for (std::int32_t i = 0; i < target.GetRecordCount(); ++i)
      if (const std::optional<GeoPoint> point = positions.Of(target.ViewRecord(i))) existing.Add(*point);
  }
  void RecordChanged(MergeChange change, const ZelDbRecord& record) override {
    preview_.changes.push_back(
        {change, record.GetFieldText(0),
         change == MergeChange::kAlreadyDeleted ? std::nullopt : positions_->Of(record)});
  }

 private:
  DexPreview& preview_;
  MapDetail detail_;
  std::optional<RecordPositions> positions_;  // the target's, from MergeStarting on
};

}  // namespace

int DexPreview::Count(MergeChange change) const {
  return static_cast<int>(
      std::count_if(changes.begin(), changes.end(),
                    [&](const PreviewedChange& previewed) { return previewed.change == change; }));
}

std::vector<DexPreview> PreviewRun(std::span<const std::string> dexFiles, const MergeOptions& options,
                                   MapDetail detail, platform::Platform& os) {
  const DivertedMessages muted(DivertedMessages::Kept::kNothing);
  const RunTargets targets(dexFiles, os);
  PreviewWorkspace workspace(os);
  std::vector<DexPreview> previews;
  bool stopped = false;
  for (std::size_t index = 0; index < dexFiles.size(); ++index) {
    DexPreview& preview = previews.emplace_back();
    preview.dex = dexFiles[index];
    if (stopped) continue;
    preview.reached = true;
    try {
      PreviewListener listener(preview, detail);
      MergeDexFile(preview.dex, options, workspace, listener);
    } catch (const LocatedException& error) {
      // The merge's own failure: the report of this file, not of the command.
      preview.error = error;
      stopped = true;
      continue;
    }
    // A world-sized run would otherwise hold every database it merged until it ends.
    workspace.KeepDatabases(
        [&](const std::string& relativePath) { return targets.MergedIntoAfter(index, relativePath); });
  }
  return previews;
}
