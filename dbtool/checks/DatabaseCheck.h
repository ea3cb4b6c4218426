#pragma once

#include <string>

#include "MergeLib/KnownDatabases.h"
#include "dbtool/checks/Findings.h"
#include "platform/Platform.h"

// Checks one database as the merge finds it, through the search list (a loose file in
// DATABASE first, then the open archives), and adds what it finds to `findings`: loose files
// that shadow the archive (notes); the database file's length against its header (whole
// surplus records are a note, any other disagreement a problem); the template and its record
// size against the header; and every index file of the database's index step against what
// the step makes now. The simulator directory must be found and the archives that open must
// be in the search list.
void CheckDatabase(const KnownDatabase& database, platform::Platform& os, Findings& findings);
