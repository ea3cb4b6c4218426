/*
 * Decodes header fields and entries straight from the file's bytes at each call, holding no state
 * but the span. Entry positions derive from the key width in the header, so a caller has to settle
 * the header's sizes before it asks for a key or a record offset.
 */
#include "DbLib/IndexFileReader.h"

#include <algorithm>

#include "DbLib/DbiFormat.h"
#include "PodLib/ByteOrder.h"

bool IndexFileReader::HoldsHeader() const { return file_.size() >= DbiFormat::kHeaderSize; }

bool IndexFileReader::HasSignature() const {
  return std::equal(std::begin(DbiFormat::kSignature), std::end(DbiFormat::kSignature),
                    reinterpret_cast<const char*>(&file_[DbiFormat::kSignatureOffset]));
}

std::uint32_t IndexFileReader::Version() const { return LoadLe32(&file_[DbiFormat::kVersionOffset]); }

std::span<const std::byte> IndexFileReader::KeyName() const {
  return file_.subspan(DbiFormat::kKeyNameOffset, DbiFormat::kKeyNameWidth);
}

char IndexFileReader::KeyType() const { return std::to_integer<char>(file_[DbiFormat::kKeyTypeOffset]); }

std::uint32_t IndexFileReader::KeyWidth() const { return LoadLe32(&file_[DbiFormat::kKeyWidthOffset]); }

std::uint32_t IndexFileReader::EntrySize() const { return LoadLe32(&file_[DbiFormat::kEntrySizeOffset]); }

std::uint32_t IndexFileReader::EntryCount() const { return LoadLe32(&file_[DbiFormat::kEntryCountOffset]); }

// The count is widened to 64 bits before multiplying, so a product past 2^32 cannot wrap to a
// small length that happens to match the file.
std::uint64_t IndexFileReader::ExpectedLength() const {
  return DbiFormat::kHeaderSize + std::uint64_t{EntryCount()} * EntrySize();
}

std::span<const std::byte> IndexFileReader::Key(std::int64_t entry) const {
  return file_.subspan(EntryStart(entry), KeyWidth());
}

std::uint32_t IndexFileReader::RecordOffset(std::int64_t entry) const {
  return LoadLe32(&file_[EntryStart(entry) + KeyWidth()]);
}

// Steps by the key width plus 4, not by the stored entry size: with 5-byte keys, entry 2 starts at
// 68 + 2 * 9 = 86.
std::size_t IndexFileReader::EntryStart(std::int64_t entry) const {
  return DbiFormat::kHeaderSize +
         static_cast<std::size_t>(entry) * (KeyWidth() + DbiFormat::kRecordOffsetSize);
}
