#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Platform.h"

class ZelDb;

// The record sizes of a DEX file that -S brings to its template's.
struct RecordSizeChange {
  std::int32_t from;  // the header's
  std::int32_t to;    // the template's
};

// Brings DEX file `name` to its template's record size when the two differ: records are cut
// or padded with zero bytes, and the file is rewritten in place. Returns whether it was
// rewritten. Raises 0x20004 for a database file whose sizes differ. Needs the search list.
bool UpdateRecordSize(const std::string& name, platform::Platform& os = platform::Default());
// Does the same to `dex`, freshly opened, in memory only; returns the sizes when they differed.
// Raises 0x20004 for a database file whose sizes differ.
std::optional<RecordSizeChange> FitRecordSize(ZelDb& dex);
