/*
 * Pins down the table of known databases: which files each one packs and in what order, the order
 * in which the databases are searched, and which file names lead to one. The expected lists are
 * written out in full instead of being derived from the stems, because neither the file order nor
 * the set of files follows one pattern. COMM, for instance, has its .DBI before its .DBT, and
 * ATSROUTE has no .DBI at all.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "MergeLib/KnownDatabases.h"

namespace {

// The archives a merge builds are compared byte for byte with those of every earlier version,
// so each keeps the order in which it has always packed its files, index step or not.
TEST(KnownDatabasesTest, ArchivesPackTheirFilesInTheirLongStandingOrder) {
  const std::map<std::string, std::vector<std::string>> expected = {
      {"AIRPORT",
       {"DATABASE\\AIRPORT.DBD", "DATABASE\\AIRPORT.DBT", "DATABASE\\AIRPORT.DBI", "DATABASE\\APRTCTRY.DBI",
        "DATABASE\\APRTFAA.DBI", "DATABASE\\APRTGLOB.DBI", "DATABASE\\APRTNAME.DBI", "DATABASE\\APRTSTAT.DBI",
        "DATABASE\\APRTICAO.DBI"}},
      {"COMM", {"DATABASE\\COMM.DBD", "DATABASE\\COMM.DBI", "DATABASE\\COMM.DBT", "DATABASE\\COMMGLOB.DBI"}},
      {"ILS",
       {"DATABASE\\ILS.DBD", "DATABASE\\ILS.DBT", "DATABASE\\ILS.DBI", "DATABASE\\ILSGLOB.DBI",
        "DATABASE\\ILSLOCAL.DBI"}},
      {"NAVAID",
       {"DATABASE\\NAVAID.DBD", "DATABASE\\NAVAID.DBT", "DATABASE\\NAVAID.DBI", "DATABASE\\NAVNDBID.DBI",
        "DATABASE\\NAVNDBNM.DBI", "DATABASE\\NAVVORID.DBI", "DATABASE\\NAVVORNM.DBI"}},
      {"RUNWAY", {"DATABASE\\RUNWAY.DBD", "DATABASE\\RUNWAY.DBT", "DATABASE\\RUNWAY.DBI"}},
      {"ATSROUTE", {"DATABASE\\ATSROUTE.DBD", "DATABASE\\ATSROUTE.DBT"}},
      {"OBSTRUCT", {"DATABASE\\OBSTRUCT.DBD", "DATABASE\\OBSTRUCT.DBT", "DATABASE\\OBSTGLOB.DBI"}},
      {"WAYPOINT",
       {"DATABASE\\WAYPOINT.DBD", "DATABASE\\WAYPOINT.DBT", "DATABASE\\WAYPOINT.DBI", "DATABASE\\WAYKEY.DBI",
        "DATABASE\\WPTNAME.DBI"}},
  };
  // The map above sorts by stem and so says nothing about the table's own order, which is gathered
  // here and compared after the loop.
  std::vector<std::string> searchOrder;
  for (const KnownDatabase& database : KnownDatabases()) {
    SCOPED_TRACE(database.stem);
    searchOrder.push_back(database.stem);
    // Must stop the test for an unknown stem, since at() on the next line would throw.
    ASSERT_TRUE(expected.contains(database.stem));
    EXPECT_EQ(database.PackedFiles(), expected.at(database.stem));
  }
  // Also catches a database that is missing or listed twice, which the loop alone would let pass.
  EXPECT_EQ(searchOrder, (std::vector<std::string>{"AIRPORT", "COMM", "ILS", "NAVAID", "RUNWAY", "ATSROUTE",
                                                   "OBSTRUCT", "WAYPOINT"}));
}

// A DEX header's database name finds its database only as exactly <STEM>.DBD.
TEST(KnownDatabasesTest, OnlyTheDatabaseFileNameFindsADatabase) {
  const struct {
    const char* name;
    const char* stem;  // null: none
  } kCases[] = {
      {"AIRPORT.DBD", "AIRPORT"},   {"RUNWAY.DBD", "RUNWAY"}, {"AIRPORT.DBT", nullptr}, {"AIRPORT", nullptr},
      {"AIRPORT.DBD.OLD", nullptr}, {"CUSTOM.DBD", nullptr},  {".DBD", nullptr},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    const KnownDatabase* found = FindKnownDatabaseFile(test.name);
    // Compares addresses, so both lookups must return the same table entry and not merely equal
    // ones.
    EXPECT_EQ(found, test.stem != nullptr ? FindKnownDatabase(test.stem) : nullptr);
    if (test.stem != nullptr) {
      // Without this, two lookups that both wrongly gave null would count as a match.
      EXPECT_NE(found, nullptr);
    }
  }
}

}  // namespace
