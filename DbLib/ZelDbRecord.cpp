/*
 * Turns a record's raw bytes into field text and back, taking offsets, widths and type codes from
 * the template. The same methods serve records that own their buffer and key and handles that
 * borrow both from a database; a non-null keys_ sends the key to the shared table. The size is
 * fixed when the bytes are made, so a template that grows later leaves a constructed record short
 * until Expand runs.
 */
#include "DbLib/ZelDbRecord.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "DbLib/FieldRead.h"
#include "DbLib/IndexKeys.h"
#include "DbLib/ZelDb.h"
#include "PodLib/ByteOrder.h"
#include "common/Raise.h"

namespace {

// Null for size 0 is what lets GetFieldText and AppendTo recognise a record without bytes.
std::unique_ptr<std::byte[]> Allocate(std::size_t size) {
  return size == 0 ? nullptr : std::make_unique<std::byte[]>(size);  // zero-filled
}

std::size_t RecordSizeOf(const ZelDbTemplate& dbTemplate) {
  return static_cast<std::size_t>(dbTemplate.GetRecordSize());
}

}  // namespace

ZelDbRecord::ZelDbRecord(const ZelDbTemplate& dbTemplate, std::span<const std::byte> source)
    : ownedBytes_(Allocate(RecordSizeOf(dbTemplate))),
      data_(ownedBytes_.get()),
      size_(RecordSizeOf(dbTemplate)),
      dbTemplate_(&dbTemplate) {
  std::copy_n(source.begin(), std::min(source.size(), size_), data_);
}

ZelDbRecord::ZelDbRecord(const ZelDbTemplate& dbTemplate)
    : ownedBytes_(Allocate(RecordSizeOf(dbTemplate))),
      data_(ownedBytes_.get()),
      size_(RecordSizeOf(dbTemplate)),
      dbTemplate_(&dbTemplate) {
  // The leading word is little-endian, so bytes 01 00 00 00 read back as 1 in GetLeadingWord.
  if (size_ > 0) data_[0] = std::byte{1};
}

// Sized by the template's present record size, not by other.size_, so a copy made after the
// template has grown already has the new length with a zero tail. database_ and keys_ keep their
// null defaults, which makes the copy of a handle an independent record.
ZelDbRecord::ZelDbRecord(const ZelDbRecord& other)
    : ownedBytes_(Allocate(RecordSizeOf(*other.dbTemplate_))),
      data_(ownedBytes_.get()),
      size_(RecordSizeOf(*other.dbTemplate_)),
      dbTemplate_(other.dbTemplate_) {
  std::copy_n(other.data_, std::min(other.size_, size_), data_);
}

// An empty span may still carry a non-null pointer, so it is turned into null here for the tests
// on data_.
ZelDbRecord::ZelDbRecord(const ZelDb& database, std::uint32_t slot, std::span<std::byte> bytes,
                         const ZelDbTemplate& dbTemplate, IndexKeys& keys)
    : data_(bytes.empty() ? nullptr : bytes.data()),
      size_(bytes.size()),
      dbTemplate_(&dbTemplate),
      database_(&database),
      keys_(&keys),
      slot_(slot) {}

std::string ZelDbRecord::GetFieldText(std::int32_t index) const {
  if (data_ == nullptr) return "**INVALID**";
  const ZelDbTemplateEntry& field = dbTemplate_->GetFieldAt(index);
  // The template keeps every field, numbers read whole, inside the record.
  switch (KindOf(field)) {
    case FieldKind::kNumber:
      return FormatText("%f", FieldNumber(Data(), field));
    case FieldKind::kInteger:
      return FormatText("%i", FieldInteger(Data(), field));
    case FieldKind::kText:
      break;
  }
  if (field.width == 1) {
    // The signed type makes bytes from 0x80 up negative, so they fail the printable test: 0xE9
    // gives "-23".
    const auto character = static_cast<signed char>(std::to_integer<unsigned char>(data_[field.offset]));
    if (character >= 0x20 && character <= 0x7E) return FormatText("'%c' (%i)", character, character);
    return FormatText("%i", character);
  }
  return std::string(FieldText(Data(), field));
}

// The name is resolved first, so an unknown name raises even for a record without bytes, where an
// unknown index gives "**INVALID**".
std::string ZelDbRecord::GetFieldText(const std::string& name) const {
  return GetFieldText(dbTemplate_->GetFieldIndex(name));
}

void ZelDbRecord::SetField(std::int32_t index, const std::string& text) {
  const ZelDbTemplateEntry& field = dbTemplate_->GetFieldAt(index);
  if (field.type != 'C')
    RAISE(errors::kFieldNotText, "Tried to set field %i to char when it's really type %i", index,
          static_cast<int>(field.type));
  const auto width = static_cast<std::size_t>(field.width);
  if (width == 0) return;
  std::byte* target = data_ + field.offset;
  const std::size_t copied = std::min(text.size(), width);
  std::memcpy(target, text.data(), copied);
  // Clears what a longer earlier value left behind: "KSFO" in a field of width 6 is followed by
  // two zero bytes.
  std::fill(target + copied, target + width, std::byte{0});
}

void ZelDbRecord::SetField(const std::string& name, const std::string& text) {
  SetField(dbTemplate_->GetFieldIndex(name), text);
}

void ZelDbRecord::Assign(const ZelDbRecord& other) {
  // The second test compares the real buffer lengths, which can differ under equal templates when
  // one record was made before its template changed size.
  if (dbTemplate_->GetRecordSize() != other.dbTemplate_->GetRecordSize() || size_ != other.size_)
    RAISE(errors::kRecordSizeMismatch, "Assigning mismatched records");
  std::copy_n(other.data_, size_, data_);
}

void ZelDbRecord::Expand(std::int32_t oldLength) {
  // A handle's bytes belong to its database, and a private buffer would cut the handle off from
  // them.
  assert(database_ == nullptr);
  const std::size_t newSize = RecordSizeOf(*dbTemplate_);
  std::unique_ptr<std::byte[]> expanded = Allocate(newSize);
  // size_ bounds the read and newSize the write, while a negative oldLength counts as 0. Growing
  // from 20 to 24 bytes with oldLength 20 keeps 20 and leaves 4 zero.
  const std::size_t kept = std::min({static_cast<std::size_t>(std::max(oldLength, 0)), size_, newSize});
  std::copy_n(data_, kept, expanded.get());
  // Must follow the copy, since this frees the old buffer that data_ still points to.
  ownedBytes_ = std::move(expanded);
  data_ = ownedBytes_.get();
  size_ = newSize;
}

std::size_t ZelDbRecord::AppendTo(std::vector<std::byte>& output) const {
  if (data_ == nullptr) RAISE(errors::kUninitializedRecord, "Attempt to write uninitialized record");
  output.insert(output.end(), data_, data_ + size_);
  return size_;
}

void ZelDbRecord::SetKey(std::string key) {
  if (keys_ != nullptr) {
    keys_->Set(slot_, key);
  } else {
    indexKey_ = std::move(key);
  }
}

std::string_view ZelDbRecord::GetKey() const {
  return keys_ != nullptr ? keys_->KeyOf(slot_) : std::string_view(indexKey_);
}

std::string ZelDbRecord::GetSortKey() const {
  const std::string_view key = GetKey();
  return key.empty() ? GetFieldText(0) : std::string(key);
}

std::int32_t ZelDbRecord::GetLeadingWord() const {
  std::byte word[4] = {};
  std::copy_n(data_, std::min<std::size_t>(size_, 4), word);
  return LoadLeInt32(word);
}
