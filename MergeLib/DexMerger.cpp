#include "MergeLib/DexMerger.h"

#include <utility>

#include "DbLib/ZelDb.h"
#include "MergeLib/IndexSteps.h"
#include "MergeLib/KnownDatabases.h"
#include "MergeLib/PodRebuild.h"
#include "MergeLib/RecordSizeUpdate.h"
#include "MergeLib/RunwayKeyMatching.h"
#include "PodLib/PodList.h"
#include "common/MessageSink.h"
#include "common/Raise.h"

// The index step of each known database, by its stem.
struct DexMerger::IndexRebuilder {
  const char* stem;
  void (DexMerger::*rebuild)(ZelDb&);
};

void (DexMerger::*DexMerger::FindIndexRebuilder(std::string_view stem))(ZelDb&) {
  static constexpr IndexRebuilder kRebuilders[] = {
      {"AIRPORT", &DexMerger::RebuildAirportIndex},    {"ILS", &DexMerger::RebuildIlsIndex},
      {"RUNWAY", &DexMerger::RebuildRunwayIndex},      {"COMM", &DexMerger::RebuildCommIndex},
      {"NAVAID", &DexMerger::RebuildNavaidIndex},      {"OBSTRUCT", &DexMerger::RebuildObstructionIndex},
      {"WAYPOINT", &DexMerger::RebuildWaypointIndex},
  };
  for (const IndexRebuilder& rebuilder : kRebuilders)
    if (stem == rebuilder.stem) return rebuilder.rebuild;
  return nullptr;
}

DexMerger::DexMerger(std::vector<std::string> switches, std::vector<std::string> dexFiles, platform::Platform& os)
    : os_(os), recorder_(std::move(switches), std::move(dexFiles), os) {}

void DexMerger::Setup() {
  FindSimulatorDirectory(nullptr, os_);
  if (!lock_) lock_ = InstallationLock::Take(platform::LockKind::kExclusive, "kalvoreth", os_);
  for (const KnownDatabase& database : KnownDatabases())
    OpenPod(std::string("SYSTEM\\") + database.stem + ".POD", os_);
  const std::string database = GetSimulatorDirectory() + "DATABASE";
  if (!os_.Exists(database)) {
    if (const platform::Status status = os_.MakeDirectory(database); status != platform::kOk)
      RAISE(status, "Unable to create DATABASE directory");
  } else if (!os_.IsDirectory(database)) {
    RAISE(errors::kDatabaseNotDirectory, "DATABASE is not a directory");
  }
}

void DexMerger::MergeDex(const std::string& name, bool updateSizes, bool matchRunways, bool keepFiles) {
  removeAfterPacking = !keepFiles;
  if (updateSizes) UpdateRecordSize(name, os_);
  if (matchRunways) MatchRunwayKeys(name, os_);
  // Each step's progress lines show when it ends; they are held back only within a step.
  MessageSink::Flush();

  MessageSink& messages = MessageSink::Instance();
  // Declared before the target: records appended to the target keep using the DEX's template,
  // so the DEX database must outlive it.
  ZelDb dex(os_);
  {
    // The database holds its own copy of the records, so the mapping goes at once.
    FileImage dexImage(os_);
    dexImage.Open(name);
    dex.Open(dexImage);
  }
  dex.CheckRecordSize();

  const std::string storedName = dex.GetHeader()->GetName();
  const std::string relativePath = "DATABASE\\" + storedName;
  messages.Print("Adding to database %s\n", relativePath.c_str());
  const std::string databaseName = os_.ToUpper(storedName);
  const KnownDatabase* known = FindKnownDatabaseFile(databaseName);
  DatabaseChanges changes{known != nullptr ? known->stem : storedName};
  {
    ZelDb target(os_);
    {
      // Closed before anything is written: it may map the very file that the write replaces.
      FileImage targetImage(os_);
      FindFile(relativePath, targetImage, FileSource::kLooseOrArchive, os_);
      target.Open(targetImage);
    }
    target.CheckRecordSize();
    changes.recordsBefore = target.GetRecordCount();
    target.Merge(dex, [&changes](MergeChange change, const ZelDbRecord&) {
      if (change == MergeChange::kAdded) ++changes.added;
      if (change == MergeChange::kReplaced) ++changes.replaced;
      if (change == MergeChange::kDeleted) ++changes.deleted;
    });
    changes.recordsAfter = target.GetRecordCount();
    target.Sort();
    target.Write(GetSimulatorDirectory() + relativePath, Leftovers::kRemove);
    MessageSink::Flush();
    if (known != nullptr) {
      if (void (DexMerger::*rebuildIndex)(ZelDb&) = FindIndexRebuilder(known->stem); rebuildIndex != nullptr) {
        // The index step works from the merged records: at the positions just written, they
        // are what reading the file back would give.
        target.KeepWrittenPositions();
        (this->*rebuildIndex)(target);
        MessageSink::Flush();
      }
    }
  }  // the merged records go before the archive is packed
  if (known != nullptr) {
    RunPodStep(known->pod, removeAfterPacking ? AfterPacking::kRemoveFiles : AfterPacking::kKeepFiles, os_);
    MessageSink::Flush();
  }
  CloseAllPods();
  if (known != nullptr) {
    recorder_.BeforeSwap(*known);
    ReplacePod(databaseName, os_);
    recorder_.AfterSwap(changes);
  } else {
    // No archive holds this database, so none is rebuilt, moved or deleted.
    messages.Print("%s is not packed into any archive; the merged file stays in DATABASE\n",
                   storedName.c_str());
  }
  messages.Print("Database merge successful!\n");
  MessageSink::Flush();
}

void DexMerger::EndRun(const RunEnding& ending) { recorder_.End(ending); }

void DexMerger::RebuildAirportIndex(ZelDb& merged) { RebuildIndex(kAirportIndex, merged); }
void DexMerger::RebuildIlsIndex(ZelDb& merged) { RebuildIndex(kIlsIndex, merged); }
void DexMerger::RebuildRunwayIndex(ZelDb& merged) { RebuildIndex(kRunwayIndex, merged); }
void DexMerger::RebuildCommIndex(ZelDb& merged) { RebuildIndex(kCommIndex, merged); }
void DexMerger::RebuildNavaidIndex(ZelDb& merged) { RebuildIndex(kNavaidIndex, merged); }
void DexMerger::RebuildObstructionIndex(ZelDb& merged) { RebuildIndex(kObstructionIndex, merged); }
void DexMerger::RebuildWaypointIndex(ZelDb& merged) { RebuildIndex(kWaypointIndex, merged); }
