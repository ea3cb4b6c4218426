/*
 * Holds records in two regions under one slot numbering: loaded records first, found by
 * multiplication, then appended ones, found through a table of pointers. Load replaces everything,
 * while Append adds slots after the loaded ones. Remove only marks a slot, so slot numbers hold
 * until Compact renumbers them.
 */
#include "DbLib/RecordStore.h"

#include <algorithm>

#include "platform/ReadAhead.h"

namespace {

// Appended records are copied into blocks of this size (or one record's size, when larger).
constexpr std::size_t kAppendedBlockSize = std::size_t{64} << 10;

}  // namespace

void RecordStore::Clear() {
  fileRecords_ = platform::PageVector<std::byte>();  // not "= {}", which would keep the memory
  fileRecordCount_ = 0;
  fileRecordSize_ = 0;
  fileLayout_ = nullptr;
  appended_.clear();
  appendedBlocks_.clear();
  // Must be zero while there are no blocks, so that the next Append of a non-empty record makes
  // one before it uses the last block.
  appendedBlockFree_ = 0;
  removed_.clear();
  removedCount_ = 0;
}

void RecordStore::Load(std::span<const std::byte> source, std::size_t count, std::size_t storedSize,
                       const ZelDbTemplate& layout) {
  // Frees the current buffers before the copy, so `source` must not view this store's own records.
  Clear();
  const auto held = static_cast<std::size_t>(layout.GetRecordSize());
  fileLayout_ = &layout;
  fileRecordSize_ = held;
  fileRecordCount_ = count;
  platform::ReadAhead(source);
  // One copy into one buffer.
  if (held == storedSize) {
    fileRecords_.assign(source.data(), source.data() + count * held);
    return;
  }
  fileRecords_.resize(count * held);
  // With 6 bytes stored and 8 held, 6 are copied and 2 zeroed; with 8 stored and 6 held, the last
  // 2 are left out.
  const std::size_t copied = std::min(held, storedSize);
  for (std::size_t i = 0; i < count; ++i) {
    std::byte* target = fileRecords_.data() + i * held;
    std::copy_n(source.data() + i * storedSize, copied, target);
    std::fill(target + copied, target + held, std::byte{0});
  }
}

std::uint32_t RecordStore::Append(std::span<const std::byte> record, const ZelDbTemplate& layout) {
  const auto size = static_cast<std::size_t>(layout.GetRecordSize());
  if (appendedBlockFree_ < size) {
    const std::size_t blockSize = std::max(kAppendedBlockSize, size);
    appendedBlocks_.push_back(std::make_unique<std::byte[]>(blockSize));  // zero-filled
    appendedBlockFree_ = blockSize;
  }
  std::byte* bytes = nullptr;
  // A record of size 0 keeps a null pointer, as there may be no block to point into.
  if (size > 0) {
    // The block's size less its free bytes is the next offset: after two 100-byte records, 65536 -
    // 65336 = 200. An oversized block is filled by its first record, so later records never need
    // its size.
    bytes = appendedBlocks_.back().get() + (std::max(kAppendedBlockSize, size) - appendedBlockFree_);
    std::copy_n(record.data(), std::min(record.size(), size), bytes);
    appendedBlockFree_ -= size;
  }
  appended_.push_back({bytes, size, &layout});
  return static_cast<std::uint32_t>(SlotCount() - 1);
}

void RecordStore::Remove(std::uint32_t slot) {
  if (removed_.size() < SlotCount()) removed_.resize(SlotCount());
  removed_[slot] = true;
  // Counts calls, not distinct slots, so a slot is to be removed only once before Compact.
  ++removedCount_;
}

std::span<std::byte> RecordStore::Bytes(std::uint32_t slot) {
  if (slot < fileRecordCount_) return {fileRecords_.data() + slot * fileRecordSize_, fileRecordSize_};
  const AppendedRecord& record = appended_[slot - fileRecordCount_];
  return {record.bytes, record.size};
}

std::span<const std::byte> RecordStore::Bytes(std::uint32_t slot) const {
  if (slot < fileRecordCount_) return {fileRecords_.data() + slot * fileRecordSize_, fileRecordSize_};
  const AppendedRecord& record = appended_[slot - fileRecordCount_];
  return {record.bytes, record.size};
}

const ZelDbTemplate& RecordStore::Layout(std::uint32_t slot) const {
  return slot < fileRecordCount_ ? *fileLayout_ : *appended_[slot - fileRecordCount_].layout;
}

// An empty store yields an empty span, not nullopt.
std::optional<std::span<const std::byte>> RecordStore::Contiguous() const {
  if (!appended_.empty() || removedCount_ > 0) return std::nullopt;
  return std::span<const std::byte>(fileRecords_.data(), fileRecordCount_ * fileRecordSize_);
}
