#pragma once

#include <string>

#include "platform/Platform.h"

// For a runway DEX file: gives every DEX runway the key of the database's runway with the
// same airport and runway id, and rewrites the file in place when a key changed. Files for
// other databases are left alone, silently. Needs the search list set up.
void MatchRunwayKeys(const std::string& name, platform::Platform& os = platform::Default());
