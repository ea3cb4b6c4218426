#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

class ZelDb;

// The runway database, relative to the simulator directory.
inline constexpr char kRunwayDatabasePath[] = "DATABASE\\RUNWAY.DBD";

// One DEX runway that takes the key of the database's runway with its airport and runway id.
struct RunwayKeyChange {
  std::string oldKey;
  std::string newKey;
  std::string airport;
  std::string runway;
};

// For a runway DEX file: gives every DEX runway the key of the database's runway with the
// same airport and runway id, and rewrites the file in place when a key changed. Files for
// other databases are left alone, silently. Needs the search list set up.
void MatchRunwayKeys(const std::string& name, platform::Platform& os = platform::Default());

// Tells whether DEX database `dex` holds runways: its header names RUNWAY.DBD in any case.
bool HoldsRunways(const ZelDb& dex, platform::Platform& os);
// Gives every record of `dex` the key of the runway of `runways` with the same airport and
// runway id, in memory only, printing a line per change; returns the changes in that order.
// Raises 0x2000a for a template without one of the three fields, 0x20007 for a key that is
// not a text field.
std::vector<RunwayKeyChange> AdoptRunwayKeys(ZelDb& dex, const ZelDb& runways);
