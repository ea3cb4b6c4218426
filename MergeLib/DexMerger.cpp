#include "MergeLib/DexMerger.h"

#include "DbLib/ZelDb.h"
#include "MergeLib/PodRebuild.h"
#include "MergeLib/RecordSizeUpdate.h"
#include "MergeLib/RunwayKeyMatching.h"
#include "PodLib/PodList.h"
#include "common/MessageSink.h"
#include "common/Raise.h"

namespace {

// The search order of the archives: a name in two archives comes from the first.
constexpr const char* kArchives[] = {
    "SYSTEM\\AIRPORT.POD", "SYSTEM\\COMM.POD",     "SYSTEM\\ILS.POD",      "SYSTEM\\NAVAID.POD",
    "SYSTEM\\RUNWAY.POD",  "SYSTEM\\ATSROUTE.POD", "SYSTEM\\OBSTRUCT.POD", "SYSTEM\\WAYPOINT.POD",
};

}  // namespace

// A database the pipeline knows: its index step (none for the routes) and its archive.
struct KnownDatabase {
  const char* fileName;
  void (DexMerger::*rebuildIndex)();
  PodStep pod;
};

const KnownDatabase* DexMerger::FindKnownDatabase(const std::string& databaseName) {
  static const std::vector<KnownDatabase> databases = {
      {"AIRPORT.DBD",
       &DexMerger::RebuildAirportIndex,
       {"AIRPORT.TMP",
        "Airport database",
        {"DATABASE\\AIRPORT.DBD", "DATABASE\\AIRPORT.DBT", "DATABASE\\AIRPORT.DBI", "DATABASE\\APRTCTRY.DBI",
         "DATABASE\\APRTFAA.DBI", "DATABASE\\APRTGLOB.DBI", "DATABASE\\APRTNAME.DBI",
         "DATABASE\\APRTSTAT.DBI", "DATABASE\\APRTICAO.DBI"}}},
      {"ILS.DBD",
       &DexMerger::RebuildIlsIndex,
       {"ILS.TMP",
        "ILS database",
        {"DATABASE\\ILS.DBD", "DATABASE\\ILS.DBT", "DATABASE\\ILS.DBI", "DATABASE\\ILSGLOB.DBI",
         "DATABASE\\ILSLOCAL.DBI"}}},
      {"RUNWAY.DBD",
       &DexMerger::RebuildRunwayIndex,
       {"RUNWAY.TMP",
        "Runway database",
        {"DATABASE\\RUNWAY.DBD", "DATABASE\\RUNWAY.DBT", "DATABASE\\RUNWAY.DBI"}}},
      {"COMM.DBD",
       &DexMerger::RebuildCommIndex,
       {"COMM.TMP",
        "Communication database",
        {"DATABASE\\COMM.DBD", "DATABASE\\COMM.DBI", "DATABASE\\COMM.DBT", "DATABASE\\COMMGLOB.DBI"}}},
      {"NAVAID.DBD",
       &DexMerger::RebuildNavaidIndex,
       {"NAVAID.TMP",
        "Navaid database",
        {"DATABASE\\NAVAID.DBD", "DATABASE\\NAVAID.DBT", "DATABASE\\NAVAID.DBI", "DATABASE\\NAVNDBID.DBI",
         "DATABASE\\NAVNDBNM.DBI", "DATABASE\\NAVVORID.DBI", "DATABASE\\NAVVORNM.DBI"}}},
      {"ATSROUTE.DBD",
       nullptr,
       {"ATSROUTE.TMP", "Route database", {"DATABASE\\ATSROUTE.DBD", "DATABASE\\ATSROUTE.DBT"}}},
      {"OBSTRUCT.DBD",
       &DexMerger::RebuildObstructionIndex,
       {"OBSTRUCT.TMP",
        "Obstruction database",
        {"DATABASE\\OBSTRUCT.DBD", "DATABASE\\OBSTRUCT.DBT", "DATABASE\\OBSTGLOB.DBI"}}},
      {"WAYPOINT.DBD",
       &DexMerger::RebuildWaypointIndex,
       {"WAYPOINT.TMP",
        "Waypoint database",
        {"DATABASE\\WAYPOINT.DBD", "DATABASE\\WAYPOINT.DBT", "DATABASE\\WAYPOINT.DBI", "DATABASE\\WAYKEY.DBI",
         "DATABASE\\WPTNAME.DBI"}}},
  };
  for (const KnownDatabase& database : databases) {
    if (databaseName == database.fileName) return &database;
  }
  return nullptr;
}

DexMerger::DexMerger(platform::Platform& os) : os_(os) {}

void DexMerger::Setup() {
  FindSimulatorDirectory(nullptr, os_);
  for (const char* archive : kArchives) OpenPod(archive, os_);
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

  MessageSink& messages = MessageSink::Instance();
  // Declared before the target: records appended to the target keep using the DEX's template,
  // so the DEX database must outlive it.
  FileImage dexImage(os_);
  dexImage.Open(name);
  ZelDb dex(os_);
  dex.Open(dexImage);
  dex.CheckRecordSize();

  const std::string storedName = dex.GetHeader()->GetName();
  const std::string relativePath = "DATABASE\\" + storedName;
  messages.Print("Adding to database %s\n", relativePath.c_str());
  ZelDb target(os_);
  {
    // Closed before anything is written: it may map the very file that the write replaces.
    FileImage targetImage(os_);
    FindFile(relativePath, targetImage, FileSource::kLooseOrArchive, os_);
    target.Open(targetImage);
  }
  target.CheckRecordSize();
  target.Merge(dex);
  target.Sort();
  target.Write(GetSimulatorDirectory() + relativePath);

  const std::string databaseName = os_.ToUpper(storedName);
  const KnownDatabase* known = FindKnownDatabase(databaseName);
  if (known != nullptr) {
    if (known->rebuildIndex != nullptr) (this->*known->rebuildIndex)();
    RunPodStep(known->pod, removeAfterPacking ? AfterPacking::kRemoveFiles : AfterPacking::kKeepFiles, os_);
  }
  CloseAllPods();
  if (known != nullptr) {
    ReplacePod(databaseName, os_);
  } else {
    // No archive holds this database, so none is rebuilt, moved or deleted.
    messages.Print("%s is not packed into any archive; the merged file stays in DATABASE\n",
                   storedName.c_str());
  }
  messages.Print("Database merge successful!\n");
}
