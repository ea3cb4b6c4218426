#pragma once

#include "dbtool/checks/DatabaseState.h"
#include "platform/Platform.h"

// Removes what stands in the way of an archive that restore or undo puts back: the database's
// loose files in DATABASE, which would go on shadowing the archive, and a .TMP left by an
// interrupted run, each announced as "Removing %s". Raises "Error deleting %s" with the
// system's code; the files not yet removed are then still there.
void RemoveShadowingFiles(const DatabaseState& state, platform::Platform& os);
