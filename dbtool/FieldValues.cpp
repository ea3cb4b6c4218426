/*
 * Converts the fields of a database record to text and back, as the type, offset and width of a
 * template entry direct. KindOf chooses the conversion for both FormatField and StoreField, so the
 * two directions agree. Numbers are kept little-endian. StoreField checks a text fully before it
 * changes the record, and reports a bad one through Refuse, which does not return. The caller must
 * pass a record that holds the whole field.
 */
#include "dbtool/FieldValues.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

#include "PodLib/ByteOrder.h"
#include "common/Raise.h"

namespace {

[[noreturn]] void Refuse(const CellPlace& place, const std::string& reason) {
  // The column's name is printed by its length, so it needs no closing zero.
  RAISE(errors::kCsvBadValue, "%s, line %i, column %i (%.*s): %s", place.fileName.c_str(), place.line, place.column,
        static_cast<int>(place.columnName.size()), place.columnName.data(), reason.c_str());
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(text);
  quoted += '"';
  return quoted;
}

}  // namespace

FieldKind KindOf(const ZelDbTemplateEntry& field) {
  if (field.type == 'I') return FieldKind::kInteger;
  if (field.type == 'D') return FieldKind::kNumber;
  // Any type other than 'I' and 'D' is handled as text.
  return FieldKind::kText;
}

std::string_view FieldText(std::span<const std::byte> record, const ZelDbTemplateEntry& field) {
  const std::string_view bytes(reinterpret_cast<const char*>(record.data()) + field.offset,
                               static_cast<std::size_t>(field.width));
  // A text that fills its field has no zero byte; find then returns npos and substr keeps the full
  // width. In a field of 4, "AB" ends at its first zero, while "ABCD" stays whole.
  return bytes.substr(0, bytes.find('\0'));
}

std::int32_t FieldInteger(std::span<const std::byte> record, const ZelDbTemplateEntry& field) {
  return LoadLeInt32(record.data() + field.offset);
}

double FieldNumber(std::span<const std::byte> record, const ZelDbTemplateEntry& field) {
  return LoadLeDouble(record.data() + field.offset);
}

// The result points into `record` for a text and into `digits` for a number, so it must be used
// before either changes.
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
      // Without a precision, to_chars writes the shortest text that reads back as the same double,
      // such as 0.1.
      result = std::to_chars(digits.data(), digits.data() + digits.size(), FieldNumber(record, field));
      break;
  }
  return {digits.data(), static_cast<std::size_t>(result.ptr - digits.data())};
}

void StoreField(std::span<std::byte> record, const ZelDbTemplateEntry& field, std::string_view text,
                const CellPlace& place) {
  std::byte* const start = record.data() + field.offset;
  const char* const end = text.data() + text.size();
  switch (KindOf(field)) {
    case FieldKind::kText: {
      if (text.size() > static_cast<std::size_t>(field.width))
        Refuse(place, "a text of " + std::to_string(text.size()) + " characters is longer than the field's " +
                          std::to_string(field.width));
      if (text.find('\0') != std::string_view::npos) Refuse(place, "a zero byte in a text");
      // Clears the full width first, so that nothing of a longer old value remains: "AB" over
      // "WXYZ" leaves "AB" and two zero bytes.
      std::fill_n(start, field.width, std::byte{0});
      std::memcpy(start, text.data(), text.size());
      return;
    }
    case FieldKind::kInteger: {
      std::int32_t value = 0;
      const std::from_chars_result result = std::from_chars(text.data(), end, value);
      // from_chars passes over all the digits even when the value does not fit, so 2147483648 gets
      // this message, while "99999999999x" stops at the x and is refused below as no integer.
      if (result.ec == std::errc::result_out_of_range && result.ptr == end)
        Refuse(place, "the integer " + std::string(text) + " lies outside -2147483648 to 2147483647");
      if (text.empty() || result.ec != std::errc() || result.ptr != end)
        Refuse(place, "not an integer: " + Quoted(text));
      StoreLeInt32(start, value);
      return;
    }
    case FieldKind::kNumber: {
      double value = 0;
      // The decimal point is '.' in any locale, and an exponent is taken too: "1e3" stores 1000.
      const std::from_chars_result result = std::from_chars(text.data(), end, value);
      if (result.ec == std::errc::result_out_of_range && result.ptr == end)
        Refuse(place, "the number " + std::string(text) + " lies outside the range of a double");
      if (text.empty() || result.ec != std::errc() || result.ptr != end)
        Refuse(place, "not a number: " + Quoted(text));
      StoreLeDouble(start, value);
      return;
    }
  }
}
