#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "DbLib/ZelDbTemplateEntry.h"

// How a field's bytes are read, by its type: an 'I' field as a 32-bit integer, a 'D' field as
// a double (both little-endian), every other field as text.
enum class FieldKind { kText, kInteger, kNumber };

FieldKind KindOf(const ZelDbTemplateEntry& field);
// Tells whether a field's text as records show it (ZelDbRecord::GetFieldText) is FieldText,
// its own bytes: for a text field wider than one byte. Numbers and one-byte fields are formatted.
bool TextIsItsBytes(const ZelDbTemplateEntry& field);

// Each read takes a record that holds the whole field, as the template guarantees.
// Returns the text of the field: its bytes up to the first zero byte.
std::string_view FieldText(std::span<const std::byte> record, const ZelDbTemplateEntry& field);
std::int32_t FieldInteger(std::span<const std::byte> record, const ZelDbTemplateEntry& field);
double FieldNumber(std::span<const std::byte> record, const ZelDbTemplateEntry& field);
