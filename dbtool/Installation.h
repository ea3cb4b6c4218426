#pragma once

#include <string_view>

#include "MergeLib/KnownDatabases.h"
#include "dbtool/CommandContext.h"

// Finds the simulator directory: --dir when given, else the same search as kalvoreth's.
// Raises 3 "Cannot find Vantra2 directory" when there is none.
void FindInstallation(const CommandContext& context);
// Finds the simulator directory, then opens the eight archives in search order, as a merge
// does, so that files are found as the merge finds them (a loose file in DATABASE first).
// Raises what the first archive that cannot be opened raises.
void OpenInstallation(const CommandContext& context);
// Tells whether something other than a directory stands where DATABASE belongs, which stops
// every merge before it starts (0x30001). The simulator directory must be found.
bool DatabaseFolderIsBlocked(platform::Platform& os);
// Returns the database named `name`, its stem in any case ("airport", "WAYPOINT"), or null.
const KnownDatabase* DatabaseNamed(std::string_view name, platform::Platform& os);
