/*
 * Converts one field between its bytes in a record and the text of a CSV cell, choosing the
 * conversion by KindOf. FormatField reads the record and StoreField writes it; numbers go through
 * std::to_chars and std::from_chars, which ignore the locale. StoreField finishes its checks
 * before it touches the record, which is what leaves the bytes unchanged when a cell is refused.
 * Refusals go through Refuse, which puts the cell's place before the reason.
 */
#include "dbtool/text/FieldValues.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

#include "PodLib/ByteOrder.h"
#include "common/Raise.h"
#include "dbtool/text/Windows1252.h"

namespace {

[[noreturn]] void Refuse(const CellPlace& place, const std::string& reason) {
  RAISE(errors::kCsvBadValue, "%s, line %i, column %i (%.*s): %s", place.fileName.c_str(), place.line,
        place.column, static_cast<int>(place.columnName.size()), place.columnName.data(), reason.c_str());
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted += '"';
  return quoted;
}

// Returns the whole of `text` read by std::from_chars as a `Value`, an integer or a number as
// `noun` says; refuses anything else, and a value outside `range`.
template <class Value>
Value ReadWhole(std::string_view text, const CellPlace& place, const std::string& noun, const char* range) {
  Value value{};
  const char* const end = text.data() + text.size();
  const std::from_chars_result result = std::from_chars(text.data(), end, value);
  // On overflow from_chars still moves ptr past the digits. So 99999999999 is reported as out of
  // range, while 99999999999x stops short of the end and is reported as no integer.
  if (result.ec == std::errc::result_out_of_range && result.ptr == end)
    Refuse(place, "the " + noun + " " + std::string(text) + " lies outside " + range);
  // from_chars takes neither a leading space nor a plus sign, so " 5" and "+5" end here, as does
  // 12x, where reading stops at the x.
  if (text.empty() || result.ec != std::errc() || result.ptr != end)
    Refuse(place, "not " + std::string(noun == "integer" ? "an " : "a ") + noun + ": " + Quoted(text));
  return value;
}

}  // namespace

std::string_view FormatField(std::span<const std::byte> record, const ZelDbTemplateEntry& field,
                             NumberDigits& digits) {
  std::to_chars_result result{};
  switch (KindOf(field)) {
    case FieldKind::kText:
      return FieldText(record, field);
    case FieldKind::kInteger:
      result = std::to_chars(digits.data(), digits.data() + digits.size(), FieldInteger(record, field));
      break;
    case FieldKind::kNumber:
      result = std::to_chars(digits.data(), digits.data() + digits.size(), FieldNumber(record, field));
      break;
  }
  // The view points into the caller's digits, so the next number formatted there overwrites it.
  return {digits.data(), static_cast<std::size_t>(result.ptr - digits.data())};
}

void StoreField(std::span<std::byte> record, const ZelDbTemplateEntry& field, std::string_view text,
                const CellPlace& place) {
  std::byte* const start = record.data() + field.offset;
  switch (KindOf(field)) {
    case FieldKind::kText: {
      std::string converted;
      if (const std::string problem = ToWindows1252(text, converted); !problem.empty())
        Refuse(place, problem);
      // Measured after conversion, because é takes two bytes in UTF-8 but one in the field.
      if (converted.size() > static_cast<std::size_t>(field.width))
        Refuse(place, "a text of " + std::to_string(converted.size()) +
                          " characters is longer than the field's " + std::to_string(field.width));
      if (converted.find('\0') != std::string::npos) Refuse(place, "a zero byte in a text");
      std::fill_n(start, field.width, std::byte{0});
      std::memcpy(start, converted.data(), converted.size());
      return;
    }
    case FieldKind::kInteger:
      StoreLeInt32(start, ReadWhole<std::int32_t>(text, place, "integer", "-2147483648 to 2147483647"));
      return;
    case FieldKind::kNumber:
      StoreLeDouble(start, ReadWhole<double>(text, place, "number", "the range of a double"));
      return;
  }
}
