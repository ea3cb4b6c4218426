#pragma once

#include <cstdint>
#include <string>

// Returns `seconds` since 1970-01-01 00:00:00 as ISO 8601, "2026-12-14T11:16:45", in the time
// scale the seconds count in (the files' time stamps count local wall-clock time).
std::string IsoTime(std::int64_t seconds);
