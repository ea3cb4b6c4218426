#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/SampleTable.h"

// One of the eight databases of the sample installation: its template, its hand-written
// records and how more records are made for larger installations.
struct SampleDatabase {
  std::string stem;         // AIRPORT: SYSTEM\AIRPORT.POD holds DATABASE\AIRPORT.DBD and .DBT
  std::string description;  // the archive's description, such as "Airport database"
  SampleTable table;
  std::vector<SampleRow> rows;            // hand-written records of the installation
  std::vector<SampleRow> additions;       // hand-written records that the sample DEX adds
  std::vector<SampleRow> laterAdditions;  // hand-written records that the special DEX files add
  // Returns generated record `index` (from 0), a function of the index alone. Generated keys
  // never equal each other or a hand-written key: most begin with X, which no hand-written
  // key does.
  std::function<SampleRow(int index)> generate;
  // Changes `row` the way a replacement record of a sample DEX changes it.
  std::function<void(const SampleTable& table, SampleRow& row)> revise;
};

// Returns the eight databases in archive order: AIRPORT, COMM, ILS, NAVAID, RUNWAY, ATSROUTE,
// OBSTRUCT, WAYPOINT.
std::vector<SampleDatabase> MakeSampleDatabases();
