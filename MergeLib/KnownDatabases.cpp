#include "MergeLib/KnownDatabases.h"

#include <algorithm>

#include "MergeLib/IndexSteps.h"

std::span<const KnownDatabase> KnownDatabases() {
  // Built on first use: the index steps it points at are defined in another file.
  static const KnownDatabase databases[] = {
      {"AIRPORT",
       &kAirportIndex,
       {"AIRPORT.TMP",
        "Airport database",
        {"DATABASE\\AIRPORT.DBD", "DATABASE\\AIRPORT.DBT", "DATABASE\\AIRPORT.DBI", "DATABASE\\APRTCTRY.DBI",
         "DATABASE\\APRTFAA.DBI", "DATABASE\\APRTGLOB.DBI", "DATABASE\\APRTNAME.DBI",
         "DATABASE\\APRTSTAT.DBI", "DATABASE\\APRTICAO.DBI"}}},
      {"COMM",
       &kCommIndex,
       {"COMM.TMP",
        "Communication database",
        {"DATABASE\\COMM.DBD", "DATABASE\\COMM.DBI", "DATABASE\\COMM.DBT", "DATABASE\\COMMGLOB.DBI"}}},
      {"ILS",
       &kIlsIndex,
       {"ILS.TMP",
        "ILS database",
        {"DATABASE\\ILS.DBD", "DATABASE\\ILS.DBT", "DATABASE\\ILS.DBI", "DATABASE\\ILSGLOB.DBI",
         "DATABASE\\ILSLOCAL.DBI"}}},
      {"NAVAID",
       &kNavaidIndex,
       {"NAVAID.TMP",
        "Navaid database",
        {"DATABASE\\NAVAID.DBD", "DATABASE\\NAVAID.DBT", "DATABASE\\NAVAID.DBI", "DATABASE\\NAVNDBID.DBI",
         "DATABASE\\NAVNDBNM.DBI", "DATABASE\\NAVVORID.DBI", "DATABASE\\NAVVORNM.DBI"}}},
      {"RUNWAY",
       &kRunwayIndex,
       {"RUNWAY.TMP",
        "Runway database",
        {"DATABASE\\RUNWAY.DBD", "DATABASE\\RUNWAY.DBT", "DATABASE\\RUNWAY.DBI"}}},
      {"ATSROUTE",
       nullptr,
       {"ATSROUTE.TMP", "Route database", {"DATABASE\\ATSROUTE.DBD", "DATABASE\\ATSROUTE.DBT"}}},
      {"OBSTRUCT",
       &kObstructionIndex,
       {"OBSTRUCT.TMP",
        "Obstruction database",
        {"DATABASE\\OBSTRUCT.DBD", "DATABASE\\OBSTRUCT.DBT", "DATABASE\\OBSTGLOB.DBI"}}},
      {"WAYPOINT",
       &kWaypointIndex,
       {"WAYPOINT.TMP",
        "Waypoint database",
        {"DATABASE\\WAYPOINT.DBD", "DATABASE\\WAYPOINT.DBT", "DATABASE\\WAYPOINT.DBI", "DATABASE\\WAYKEY.DBI",
         "DATABASE\\WPTNAME.DBI"}}},
  };
  return databases;
}

const KnownDatabase* FindKnownDatabase(std::string_view stem) {
  const std::span<const KnownDatabase> databases = KnownDatabases();
  const auto found = std::find_if(databases.begin(), databases.end(),
                                  [&](const KnownDatabase& database) { return stem == database.stem; });
  return found == databases.end() ? nullptr : &*found;
}
