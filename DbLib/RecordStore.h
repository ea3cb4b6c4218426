#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "DbLib/ZelDbTemplate.h"
#include "platform/Pages.h"

// The records of one database by slot, without a heap block of their own: the file's records
// back to back in one buffer, then appended records in blocks whose bytes never move. A
// removal marks its slot; Compact closes the gaps. Every file record is held at its
// template's record size; an appended record keeps the template it was copied with, which
// must outlive the store. Byte views stay valid until the next Compact, Load or Clear.
class RecordStore {
 public:
  // Drops every record.
  void Clear();
  // Replaces the records with `count` records of `storedSize` bytes from `source`, each cut or
  // padded with zero bytes to `layout`'s record size. `layout` must outlive the store.
  void Load(std::span<const std::byte> source, std::size_t count, std::size_t storedSize,
            const ZelDbTemplate& layout);
  // Appends a copy of `record`, cut or padded to `layout`'s record size; returns its slot.
  std::uint32_t Append(std::span<const std::byte> record, const ZelDbTemplate& layout);
  // Marks `slot` removed; its bytes stay readable until Compact.
  void Remove(std::uint32_t slot);

  // Slots, removed ones included.
  std::size_t SlotCount() const { return fileRecordCount_ + appended_.size(); }
  std::size_t RemovedCount() const { return removedCount_; }
  bool IsRemoved(std::uint32_t slot) const { return slot < removed_.size() && removed_[slot]; }
  std::span<std::byte> Bytes(std::uint32_t slot);
  std::span<const std::byte> Bytes(std::uint32_t slot) const;
  const ZelDbTemplate& Layout(std::uint32_t slot) const;
  // Returns every record's bytes when they lie back to back in slot order in one buffer
  // (nothing appended, nothing removed), else nothing.
  std::optional<std::span<const std::byte>> Contiguous() const;

  // Closes the gaps that removals left, keeping the order; calls `moved(from, to)` for each
  // kept record whose slot changes, in ascending order. Returns the slot count.
  template <class Moved>
  std::size_t Compact(Moved moved);

 private:
  // Where one appended record's bytes lie, and the template they keep referring to.
  struct AppendedRecord {
    std::byte* bytes;
    std::size_t size;
    const ZelDbTemplate* layout;
  };

  // Slots 0 to fileRecordCount_ - 1: the file's records, at fileLayout_'s record size.
  platform::PageVector<std::byte> fileRecords_;
  std::size_t fileRecordCount_ = 0;
  std::size_t fileRecordSize_ = 0;
  const ZelDbTemplate* fileLayout_ = nullptr;
  // The later slots, in order; their bytes lie in appendedBlocks_, which only grows.
  std::vector<AppendedRecord> appended_;
  std::vector<std::unique_ptr<std::byte[]>> appendedBlocks_;
  std::size_t appendedBlockFree_ = 0;  // bytes left at the end of the last block
  // Per slot, sized on first removal; removedCount_ of them are set.
  std::vector<bool> removed_;
  std::size_t removedCount_ = 0;
};

template <class Moved>
std::size_t RecordStore::Compact(Moved moved) {
  if (removedCount_ == 0) return SlotCount();
  std::uint32_t kept = 0;
  for (std::uint32_t slot = 0; slot < fileRecordCount_; ++slot) {
    if (IsRemoved(slot)) continue;
    if (kept != slot) {
      std::copy_n(fileRecords_.data() + slot * fileRecordSize_, fileRecordSize_,
                  fileRecords_.data() + kept * fileRecordSize_);
      moved(slot, kept);
    }
    ++kept;
  }
  const std::size_t keptFileRecords = kept;
  std::size_t keptAppended = 0;
  for (std::size_t index = 0; index < appended_.size(); ++index) {
    const auto slot = static_cast<std::uint32_t>(fileRecordCount_ + index);
    if (IsRemoved(slot)) continue;
    appended_[keptAppended++] = appended_[index];
    if (kept != slot) moved(slot, kept);
    ++kept;
  }
  fileRecordCount_ = keptFileRecords;
  appended_.resize(keptAppended);
  removed_.clear();
  removedCount_ = 0;
  return kept;
}
