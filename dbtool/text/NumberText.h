#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Returns `value` in decimal with a comma between groups of three digits: "1,204".
std::string WithThousands(std::int64_t value);
// Returns `text` read as a whole decimal number from 0 to 4,294,967,295, digits only, as a
// command's counts and run numbers are given; nullopt for anything else.
std::optional<std::uint32_t> ReadWholeNumber(std::string_view text);
