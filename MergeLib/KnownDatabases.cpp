/*
 * Holds the table of databases the tools know and derives from each one's stem its archive,
 * backup, scratch, database and template paths. A row also points at the index step, if there is
 * one, and may fix the order in which files are packed. Lookups return pointers into this one
 * table, so callers can keep them, and opening the archives walks it from top to bottom.
 */
#include "MergeLib/KnownDatabases.h"

#include <algorithm>

#include "MergeLib/IndexSteps.h"
#include "PodLib/InstallationLayout.h"
#include "PodLib/PodList.h"
#include "common/FileName.h"

namespace {

using Kind = PackedFile::Kind;

constexpr PackedFile IndexFile(int place) { return {Kind::kIndexFile, place}; }

}  // namespace

std::string KnownDatabase::ArchivePath() const { return InSystemFolder(std::string(stem) + ".POD"); }
std::string KnownDatabase::BackupPath() const { return InSystemFolder(std::string(stem) + ".ZEL"); }
// HistoryOfRuns::PutBackArchive fills this scratch file first and then swaps it into the place of
// ArchivePath.
std::string KnownDatabase::NewArchivePath() const { return InSystemFolder(std::string(stem) + ".TMP"); }
std::string KnownDatabase::DatabasePath() const { return InDatabaseFolder(std::string(stem) + ".DBD"); }
std::string KnownDatabase::TemplatePath() const { return TemplatePathOf(stem); }

std::vector<std::string> KnownDatabase::PackedFiles() const {
  // A copy, because the default order below is filled in without changing the table's row.
  std::vector<PackedFile> order = packingOrder;
  if (order.empty()) {
    // The default order is database, template, then the index files as the step lists them. ILS
    // gives its .DBD, its template, ILS.DBI, ILSGLOB.DBI and ILSLOCAL.DBI; ATSROUTE has no index
    // step and so gives just the first two.
    order = {{Kind::kDatabase}, {Kind::kTemplate}};
    const std::size_t indexFiles = indexStep != nullptr ? indexStep->files.size() : 0;
    for (std::size_t place = 0; place < indexFiles; ++place)
      order.push_back(IndexFile(static_cast<int>(place)));
  }
  std::vector<std::string> files;
  for (const PackedFile& file : order) {
    switch (file.kind) {
      case Kind::kDatabase:
        files.push_back(DatabasePath());
        break;
      case Kind::kTemplate:
        files.push_back(TemplatePath());
        break;
      case Kind::kIndexFile:
        // The step is used without a null test: a row whose packing order names an index file must
        // also have an index step, and the place must lie within its list.
        files.push_back(
            InDatabaseFolder(indexStep->files.at(static_cast<std::size_t>(file.indexFile)).fileName));
        break;
    }
  }
  return files;
}

std::span<const KnownDatabase> KnownDatabases() {
  // Built on first use: the index steps it points at are defined in another file. Two archives
  // have always packed their files in an order of their own, which stays.
  static const KnownDatabase databases[] = {
      {"AIRPORT",
       "Airport database",
       &kAirportIndex,
       {{Kind::kDatabase},
        {Kind::kTemplate},
        IndexFile(0),
        IndexFile(1),
        IndexFile(2),
        IndexFile(4),
        IndexFile(3),
        IndexFile(5),
        IndexFile(6)}},
      {"COMM",
       "Communication database",
       &kCommIndex,
       {{Kind::kDatabase}, IndexFile(0), {Kind::kTemplate}, IndexFile(1)}},
      {"ILS", "ILS database", &kIlsIndex, {}},
      {"NAVAID", "Navaid database", &kNavaidIndex, {}},
      {"RUNWAY", "Runway database", &kRunwayIndex, {}},
      {"ATSROUTE", "Route database", nullptr, {}},
      {"OBSTRUCT", "Obstruction database", &kObstructionIndex, {}},
      {"WAYPOINT", "Waypoint database", &kWaypointIndex, {}},
  };
  // The array is static, so the span and pointers to its rows stay valid after the return.
  return databases;
}

const KnownDatabase* FindKnownDatabase(std::string_view stem) {
  const std::span<const KnownDatabase> databases = KnownDatabases();
  // The comparison is exact, case included, which is why HistoryOfRuns puts file names in upper
  // case before it looks them up.
  const auto found = std::find_if(databases.begin(), databases.end(),
                                  [&](const KnownDatabase& database) { return stem == database.stem; });
  return found == databases.end() ? nullptr : &*found;
}

const KnownDatabase* FindKnownDatabaseFile(std::string_view databaseName) {
  const std::string stem(Stem(databaseName));
  // What follows the stem must be exactly ".DBD": "COMM.DBD" splits into "COMM" and ".DBD" and
  // finds its row, while "COMM.dbd" or "COMM.POD" gives null.
  return databaseName.substr(stem.size()) == ".DBD" ? FindKnownDatabase(stem) : nullptr;
}

void OpenArchiveOf(const KnownDatabase& database, platform::Platform& os) {
  OpenPod(database.ArchivePath(), os);
}

void OpenKnownArchives(platform::Platform& os) {
  // Table order is opening order, so moving a row changes which archive is opened first.
  for (const KnownDatabase& database : KnownDatabases()) OpenArchiveOf(database, os);
}
