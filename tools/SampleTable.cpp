/*
 * Lays out the fixed-size records of a sample database and turns rows of values into their bytes.
 * The constructor works out the field offsets and the record size once; the template text and both
 * encoders read those same numbers, so the text describes the bytes as written. Rows stay outside
 * the table: callers read or edit them by field name, then pass them to Encode with a buffer of
 * RecordSize() bytes.
 */
#include "tools/SampleTable.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <utility>

namespace {

constexpr int kLeadingWordSize = 4;
constexpr double kArcSecondsPerDegree = 3600.0;

// Shifting gives the same bytes on hosts of either byte order: 1 in four bytes becomes 01 00 00
// 00. byteCount may be at most 8, the size of the value.
void StoreLittleEndian(std::byte* target, std::uint64_t value, int byteCount) {
  for (int i = 0; i < byteCount; ++i) target[i] = static_cast<std::byte>(value >> (8 * i));
}

// A text value matches neither type, so std::get throws std::bad_variant_access.
double AsNumber(const SampleValue& value) {
  if (const auto* integer = std::get_if<std::int32_t>(&value)) return *integer;
  return std::get<double>(value);
}

}  // namespace

SampleTable::SampleTable(std::vector<SampleField> fields) : fields_(std::move(fields)) {
  int offset = kLeadingWordSize;
  // Reads the member, since the parameter has been moved from. Widths 5 and 8 give offsets 4 and 9
  // and a record size of 17.
  for (const SampleField& field : fields_) {
    assert(field.name.size() == 4 && field.width > 0);
    assert(field.type == 'C' || (field.type == 'I' && field.width == 4) ||
           (field.type == 'D' && field.width == 8));
    offsets_.push_back(offset);
    offset += field.width;
  }
  recordSize_ = offset;
  assert(!fields_.empty() && fields_.front().type == 'C');
}

int SampleTable::FieldIndex(std::string_view name) const {
  const auto found = std::find_if(fields_.begin(), fields_.end(),
                                  [&](const SampleField& field) { return field.name == name; });
  assert(found != fields_.end());
  return static_cast<int>(found - fields_.begin());
}

std::string SampleTable::TemplateText() const {
  std::string text = std::to_string(fields_.size()) + "\r\n";
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const SampleField& field = fields_[i];
    text += field.name + ',' + std::to_string(offsets_[i]) + ',' + std::to_string(field.width) + ',' +
            field.type + ',' + field.description + "\r\n";
  }
  return text;
}

void SampleTable::Encode(const SampleRow& row, std::byte* record) const {
  assert(row.size() == fields_.size());
  StoreLittleEndian(record, 1, kLeadingWordSize);
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const SampleField& field = fields_[i];
    std::byte* target = record + offsets_[i];
    switch (field.type) {
      case 'C': {
        const std::string& text = std::get<std::string>(row[i]);
        assert(text.size() <= static_cast<std::size_t>(field.width));
        // Clearing the whole field first supplies the zero padding after a shorter text.
        std::memset(target, 0, static_cast<std::size_t>(field.width));
        std::memcpy(target, text.data(), std::min(text.size(), static_cast<std::size_t>(field.width)));
        break;
      }
      case 'I':
        StoreLittleEndian(target, static_cast<std::uint32_t>(std::get<std::int32_t>(row[i])), 4);
        break;
      case 'D': {
        // Only 'D' fields are scaled: 1.5 degrees is stored as 5400.0.
        const double value = AsNumber(row[i]) * (field.angle ? kArcSecondsPerDegree : 1.0);
        StoreLittleEndian(target, std::bit_cast<std::uint64_t>(value), 8);
        break;
      }
    }
  }
}

void SampleTable::EncodeDeletion(std::string_view key, std::byte* record) const {
  assert(key.size() <= static_cast<std::size_t>(fields_.front().width));
  std::memset(record, 0, static_cast<std::size_t>(recordSize_));
  // Must follow the memset, which would erase it. The mark stands where Encode puts the leading
  // word's 1.
  record[0] = std::byte{'*'};
  std::memcpy(record + offsets_.front(), key.data(), key.size());
}

const std::string& SampleTable::Key(const SampleRow& row) const { return std::get<std::string>(row.front()); }

const std::string& SampleTable::Text(const SampleRow& row, std::string_view name) const {
  return std::get<std::string>(row.at(static_cast<std::size_t>(FieldIndex(name))));
}

// The width is not checked here; a text made too long shows up only in Encode.
std::string& SampleTable::Text(SampleRow& row, std::string_view name) const {
  return std::get<std::string>(row.at(static_cast<std::size_t>(FieldIndex(name))));
}

std::int32_t SampleTable::Integer(const SampleRow& row, std::string_view name) const {
  return std::get<std::int32_t>(row.at(static_cast<std::size_t>(FieldIndex(name))));
}

double SampleTable::Number(const SampleRow& row, std::string_view name) const {
  return AsNumber(row.at(static_cast<std::size_t>(FieldIndex(name))));
}

std::int32_t& SampleTable::Integer(SampleRow& row, std::string_view name) const {
  return std::get<std::int32_t>(row.at(static_cast<std::size_t>(FieldIndex(name))));
}

// A row that isn't const selects this overload even for reading, so an integer value becomes a
// double for good and Integer() on that field then throws.
double& SampleTable::Number(SampleRow& row, std::string_view name) const {
  SampleValue& value = row.at(static_cast<std::size_t>(FieldIndex(name)));
  if (!std::holds_alternative<double>(value)) value = AsNumber(value);
  return std::get<double>(value);
}
