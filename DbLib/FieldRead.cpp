/*
 * Decodes one field straight from a record's bytes at the field's offset, with no bounds check of
 * its own; KindOf tells which of the three reads fits.
 */
#include "DbLib/FieldRead.h"

#include "PodLib/ByteOrder.h"

FieldKind KindOf(const ZelDbTemplateEntry& field) {
  if (field.type == 'I') return FieldKind::kInteger;
  if (field.type == 'D') return FieldKind::kNumber;
  return FieldKind::kText;
}

bool TextIsItsBytes(const ZelDbTemplateEntry& field) { return KindOf(field) == FieldKind::kText && field.width != 1; }

std::string_view FieldText(std::span<const std::byte> record, const ZelDbTemplateEntry& field) {
  const std::string_view bytes(reinterpret_cast<const char*>(record.data()) + field.offset,
                               static_cast<std::size_t>(field.width));
  // Without a zero byte, find gives npos and substr keeps the full width: a 4-byte field holding
  // "KSEA" yields all four characters.
  return bytes.substr(0, bytes.find('\0'));
}

std::int32_t FieldInteger(std::span<const std::byte> record, const ZelDbTemplateEntry& field) {
  return LoadLeInt32(record.data() + field.offset);
}

double FieldNumber(std::span<const std::byte> record, const ZelDbTemplateEntry& field) {
  return LoadLeDouble(record.data() + field.offset);
}
