#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One field of a sample database's template: what its DBT line says, plus how sample rows
// give its value.
struct SampleField {
  std::string name;         // four lower-case letters, the first naming the database
  int width = 0;            // bytes
  char type = 'C';          // 'C' text, 'I' 32-bit integer, 'D' 64-bit floating point
  std::string description;  // the free text after the type
  bool angle = false;       // rows give degrees; the record holds arc-seconds
};

// The value of one field in a sample row: text for a 'C' field, an integer for an 'I' field,
// a number for a 'D' field (an integer is taken there too).
using SampleValue = std::variant<std::string, std::int32_t, double>;
// One record before encoding: one value per field, in field order. Field 0 is the key.
using SampleRow = std::vector<SampleValue>;

// The record layout of one sample database. Fields lie back to back after the 4-byte leading
// word, so the key (field 0) starts at offset 4 and the last field ends the record, as the
// template format expects.
class SampleTable {
 public:
  explicit SampleTable(std::vector<SampleField> fields);

  int RecordSize() const { return recordSize_; }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  const SampleField& Field(int index) const { return fields_.at(static_cast<std::size_t>(index)); }
  int Offset(int index) const { return offsets_.at(static_cast<std::size_t>(index)); }
  // Returns the position of field `name`, which must exist.
  int FieldIndex(std::string_view name) const;

  // Returns the template (DBT) text: the field count, then one "name,offset,width,type,
  // description" line per field, lines ending in CR LF.
  std::string TemplateText() const;
  // Writes `row` as one record of RecordSize() bytes at `record`: the leading word 1, then
  // every field little-endian, texts padded with zero bytes (a text that fills its field has
  // no terminator).
  void Encode(const SampleRow& row, std::byte* record) const;
  // Writes a deletion record of RecordSize() bytes at `record`: '*' in the first byte, `key`
  // in field 0, zero bytes elsewhere.
  void EncodeDeletion(std::string_view key, std::byte* record) const;

  // Return a row's values by field name; the field must have the type asked for.
  const std::string& Key(const SampleRow& row) const;
  const std::string& Text(const SampleRow& row, std::string_view name) const;
  std::string& Text(SampleRow& row, std::string_view name) const;
  std::int32_t Integer(const SampleRow& row, std::string_view name) const;
  std::int32_t& Integer(SampleRow& row, std::string_view name) const;
  double Number(const SampleRow& row, std::string_view name) const;  // an integer value as a number
  double& Number(SampleRow& row, std::string_view name) const;       // turns an integer value into a number

 private:
  std::vector<SampleField> fields_;
  std::vector<int> offsets_;  // one per field
  int recordSize_ = 0;        // the last field's end
};
