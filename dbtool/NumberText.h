#pragma once

#include <cstdint>
#include <string>

// Returns `value` in decimal with a comma between groups of three digits: "1,204".
std::string WithThousands(std::int64_t value);
