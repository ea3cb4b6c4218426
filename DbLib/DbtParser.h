#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "DbLib/ZelDbTemplateEntry.h"

// The code of "ReadString fails": the system's last error when the text ran out, which is
// none, since no system call failed.
inline constexpr std::uint32_t kReadStringFailsCode = 0;

// Parses the text of a template file (.DBT): a line with the number of definitions, then one
// "name,offset,width,type,rest" line per definition. Lines end with any run of CR and LF; a
// NUL ends a line's text. Raises "ReadString fails" when the text has no line or fewer
// definition lines than announced, 0x2000b "Invalid file" when the count is 0 or missing, or
// when a definition has a negative offset or width, or reaches past the record's end (the
// last definition's end), counting the 4 or 8 bytes an 'I' or 'D' value occupies.
std::vector<ZelDbTemplateEntry> ParseDbtTemplate(std::span<const std::byte> text);
