#pragma once

#include <string>

#include "platform/Platform.h"

// Brings DEX file `name` to its template's record size when the two differ: records are cut
// or padded with zero bytes, and the file is rewritten in place. Returns whether it was
// rewritten. Raises 0x20004 for a database file whose sizes differ. Needs the search list.
bool UpdateRecordSize(const std::string& name, platform::Platform& os = platform::Default());
