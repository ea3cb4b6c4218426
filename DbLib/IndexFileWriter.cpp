#include "DbLib/IndexFileWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "DbLib/DbiFormat.h"
#include "DbLib/IndexGen.h"
#include "DbLib/ZelDbdHeader.h"
#include "PodLib/ByteOrder.h"
#include "PodLib/OutputFile.h"
#include "common/Raise.h"

namespace {

// Output is handed to the system in pieces of about this size.
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

}  // namespace

// The filter is kept as a pointer to the entry GetField returns, so that entry must outlive the
// writer.
IndexFileWriter::IndexFileWriter(const ZelDbTemplate& dbTemplate, const IndexGen& generator,
                                 const std::optional<std::string>& filterField, std::int32_t filterMask)
    : filter_(filterField ? &dbTemplate.GetField(*filterField) : nullptr),
      filterMask_(filterMask),
      keyName_(generator.GetName()),
      keyWidth_(generator.GetWidth()) {
  // A text flag is one byte, which a field of width 0 at the record's end does not hold.
  if (filter_ != nullptr && filter_->type == 'C' && filter_->offset >= dbTemplate.GetRecordSize())
    RAISE(errors::kInvalidFile, "Invalid file");
  // The 4 is the record offset's size: key width plus 4 is stored as the entry size and has to
  // stay within int32.
  if (keyWidth_ < 0 || keyWidth_ > std::numeric_limits<std::int32_t>::max() - 4)
    RAISE(errors::kInvalidFile, "Invalid file");
}

bool IndexFileWriter::Excludes(std::span<const std::byte> record) const {
  const std::byte* flags = record.data() + filter_->offset;
  if (filter_->type == 'C') return (std::to_integer<std::uint8_t>(*flags) & (filterMask_ & 0xFF)) == 0;
  if (filter_->type == 'I') return (LoadLeInt32(flags) & filterMask_) == 0;
  return false;
}

platform::PageVector<std::byte> IndexFileWriter::Encode(std::span<const KeySort::Item> sorted,
                                                        const IndexedRecords& records,
                                                        std::span<const std::uint32_t> positions,
                                                        std::int32_t recordSize,
                                                        std::int32_t timeStamp) const {
  const auto width = static_cast<std::size_t>(keyWidth_);
  const bool ownPositions = positions.size() != sorted.size();
  // Entries first, behind room for the header, which states their count. Room for an entry
  // per record, zero-filled (a short key's padding), cut to the entries made.
  const std::size_t entrySize = width + DbiFormat::kRecordOffsetSize;
  platform::PageVector<std::byte> file(DbiFormat::kHeaderSize + sorted.size() * entrySize);
  std::uint32_t entryCount = 0;
  std::string scratch;
  // In key order the slots' positions lie anywhere in their table: each is asked for some
  // entries ahead.
  constexpr std::size_t kFetchDistance = 16;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (!ownPositions && i + kFetchDistance < sorted.size()) __builtin_prefetch(&positions[sorted[i + kFetchDistance].slot]);
    const KeySort::Item& item = sorted[i];
    const std::uint32_t slot = item.slot;
    // Without a filter the record itself is not read: it lies anywhere in a large database.
    if (item.prefix == 0 || (filter_ != nullptr && Excludes(records.BytesOf(slot)))) continue;
    std::byte* entry = file.data() + DbiFormat::kHeaderSize + entryCount * entrySize;
    if (!item.longer) {
      // The prefix is the whole key, zero-padded as the entry is: the key text need not be read
      // again, from wherever it lies.
      for (std::size_t j = 0; j < std::min(KeySort::kPrefixLength, width); ++j)
        entry[j] = static_cast<std::byte>(item.prefix >> (8 * (KeySort::kPrefixLength - 1 - j)));
    } else {
      const std::string_view key = records.KeyOf(slot, scratch);
      std::memcpy(entry, key.data(), std::min(key.size(), width));
    }
    const std::uint32_t position = ownPositions ? slot : positions[slot];
    const std::uint64_t recordOffset =
        ZelDbdHeader::kSize + std::uint64_t{position} * static_cast<std::uint64_t>(recordSize);
    StoreLe32(entry + width, static_cast<std::uint32_t>(recordOffset));
    ++entryCount;
  }
  file.resize(DbiFormat::kHeaderSize + entryCount * entrySize);

  const std::span<std::byte> header(file.data(), DbiFormat::kHeaderSize);
  std::memcpy(&header[DbiFormat::kSignatureOffset], DbiFormat::kSignature, sizeof DbiFormat::kSignature);
  StoreLe32(&header[DbiFormat::kVersionOffset], DbiFormat::kVersion);
  StoreLeInt32(&header[DbiFormat::kTimeStampOffset], timeStamp);
  StoreLe32(&header[DbiFormat::kEntryCountOffset], entryCount);
  StoreLe32(&header[DbiFormat::kEntrySizeOffset],
            static_cast<std::uint32_t>(keyWidth_) + DbiFormat::kRecordOffsetSize);
  std::memcpy(&header[DbiFormat::kKeyNameOffset], keyName_.data(),
              std::min(keyName_.size(), DbiFormat::kKeyNameWidth));
  header[DbiFormat::kKeyTypeOffset] = std::byte{DbiFormat::kKeyType};
  StoreLeInt32(&header[DbiFormat::kKeyWidthOffset], keyWidth_);
  return file;
}

void WriteIndexFile(const std::string& path, std::span<const std::byte> file, platform::Platform& os) {
  OutputFile output(os);
  if (const platform::Status status = output.Create(path, Leftovers::kRemove); status != platform::kOk)
    RAISE(status, "Unable to open file %s\n", path.c_str());
  for (std::size_t start = 0; start < file.size(); start += kWriteChunk)
    output.Write(file.subspan(start, std::min(kWriteChunk, file.size() - start)));
  output.Commit();
}
