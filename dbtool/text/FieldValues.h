#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "DbLib/FieldRead.h"
#include "DbLib/ZelDbTemplateEntry.h"

// A field's value as people edit it in a CSV cell, by the field's kind (FieldRead.h): an 'I'
// field as a decimal integer, a 'D' field as the shortest decimal that reads back to the same
// double, every other field as its text up to the first zero byte (so a one-byte field is its
// character, or nothing for a zero byte). Text is Windows-1252 in the record; FormatField
// gives it so, StoreField takes UTF-8.

// Where a cell stands, for messages.
struct CellPlace {
  const std::string& fileName;
  int line;
  int column;  // from 1
  std::string_view columnName;
};

// Room for any value FormatField writes for a number.
using NumberDigits = std::array<char, 32>;
// Returns the field's value as a cell's text, written into `digits` for numbers.
std::string_view FormatField(std::span<const std::byte> record, const ZelDbTemplateEntry& field,
                             NumberDigits& digits);

// Stores the cell text `text` into the field, converting it strictly: UTF-8 text that
// Windows-1252 can hold, no longer than the field once converted and without zero bytes (the
// rest of the field becomes zero bytes), a decimal integer within 32 bits, or a number that
// std::from_chars reads whole ("inf" and "nan" included). Raises 0x40104 "%s, line %i, column
// %i (%s): %s" with the reason otherwise, and the record is then unchanged.
void StoreField(std::span<std::byte> record, const ZelDbTemplateEntry& field, std::string_view text,
                const CellPlace& place);
