#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

// The DEX files that the sample installation makes besides one per database (<STEM>.DEX).
// A runway DEX whose records name existing runways (airport and runway id) under other,
// numeric keys, for -R.
inline constexpr std::string_view kRunwayOldKeysDex = "RUNWAY_OLDKEYS.DEX";
// A runway DEX like the one above whose records also lack the template's last field, for -1.
inline constexpr std::string_view kRunwayVantra1Dex = "RUNWAY_V1.DEX";
// An airport DEX whose records lack the template's last field, for -S.
inline constexpr std::string_view kAirportShortRecordsDex = "AIRPORT_SHORT.DEX";
// A communication DEX whose header names its database in lower case ("comm.dbd").
inline constexpr std::string_view kCommLowerCaseDex = "COMM_LOWERCASE.DEX";

// The most records a sample database may have.
inline constexpr int kMaxSampleRecords = 2'000'000;

// What to make. A record count below the hand-written sample (a few dozen records; 0 included)
// keeps the sample; a larger one adds generated records up to that count, and the database's
// sample DEX then holds a tenth as many changes.
struct SampleOptions {
  int airports = 0;
  int comms = 0;
  int ils = 0;
  int navaids = 0;
  int runways = 0;
  int routes = 0;
  int obstructions = 0;
  int waypoints = 0;
  std::filesystem::path dexDirectory;  // empty: <directory>/DEX
};

// One archive of the installation, SYSTEM\<stem>.POD, holding DATABASE\<stem>.DBD and .DBT and
// the database's index files as the merge's index step makes them.
struct SampleArchive {
  std::string stem;  // "AIRPORT"
  std::filesystem::path path;
  int recordCount = 0;
  int recordSize = 0;
  std::vector<std::string> keys;  // the records' keys in file order, which is key order
};

// One sample DEX file. The expectations hold for merging it, with `switches`, into the fresh
// installation. The sample DEX files of one database change disjoint records, so they also
// hold when several are merged, in any order.
struct SampleDex {
  std::string fileName;  // "AIRPORT.DEX"
  std::filesystem::path path;
  std::string databaseName;  // as the header names it: "AIRPORT.DBD", or "comm.dbd"
  std::string switches;      // what it is meant for: "", "-R", "-S" or "-1"
  int recordSize = 0;        // as the header states it
  int recordCount = 0;
  std::vector<std::string> addedKeys;     // keys that the merge adds
  std::vector<std::string> replacedKeys;  // database keys whose records the merge replaces
  std::vector<std::string> deletedKeys;   // database keys that the merge deletes
  std::vector<std::string> absentKeys;    // keys of deletion records that find nothing
  int runwayKeyChanges = 0;               // records that -R gives a database runway's key
  int recordsAfterMerge = 0;              // the database's record count afterwards
};

// A complete simulator directory for tests, benchmarks and trying the tool: VANTRA2.EXE (a
// placeholder), SYSTEM\ with the eight POD3 archives, and sample DEX files. The same options
// make the same bytes every time.
class SampleInstallation {
 public:
  // Makes the installation in `directory` and the DEX files in options.dexDirectory, creating
  // missing directories and replacing files of the same names. The index files are made through
  // the program-wide search list: afterwards the simulator directory is `directory` and no
  // archive is open. Raises "Unable to create %s", "Unable to open %s" or "Unable to write to
  // %s" with the system's code.
  static SampleInstallation Make(const std::filesystem::path& directory, const SampleOptions& options = {},
                                 platform::Platform& os = platform::Default());

  const std::filesystem::path& Directory() const { return directory_; }
  const std::filesystem::path& DexDirectory() const { return dexDirectory_; }
  // In archive order: AIRPORT, COMM, ILS, NAVAID, RUNWAY, ATSROUTE, OBSTRUCT, WAYPOINT.
  const std::vector<SampleArchive>& Archives() const { return archives_; }
  // The eight <STEM>.DEX files in archive order, then the special ones named above.
  const std::vector<SampleDex>& DexFiles() const { return dexFiles_; }
  // Returns the archive of `stem`, which must be one of the eight.
  const SampleArchive& Archive(std::string_view stem) const;
  // Returns the DEX file named `fileName`, which must be one of DexFiles().
  const SampleDex& Dex(std::string_view fileName) const;

 private:
  std::filesystem::path directory_;
  std::filesystem::path dexDirectory_;
  std::vector<SampleArchive> archives_;
  std::vector<SampleDex> dexFiles_;
};
