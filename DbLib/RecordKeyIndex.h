#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

class ZelDbRecord;

// Finds a database's records by their key field (field 0) in constant time, answering as a
// scan in list order would. Records are named by their slot in the database's record list,
// which the index reads but does not own; it must outlive the index.
//
// A key is compared as its normalized bytes: for a text field the bytes up to and including
// the first NUL within the width, else the whole width; for other types the whole width. A
// scan compares a probe's field over the probe's normalized length; a record matches exactly
// when its own normalized bytes equal the probe's (a NUL at the same place, or both full), so
// equal normalized keys is the scan's rule.
//
// An open-addressing table holds one bucket per distinct key, naming the first and last slot
// of that key; further slots of the key are chained in list order through next_. A bucket
// reads its key from its first slot's record, so no key is copied.
class RecordKeyIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFF'FFFF;
  using Records = std::vector<std::unique_ptr<ZelDbRecord>>;

  // Keys are the `width` bytes at `offset` of each record; `text` for a 'C' field.
  RecordKeyIndex(std::int32_t offset, std::int32_t width, bool text, const Records& records);

  // Returns the normalized key of a record's bytes, which hold the whole field.
  std::string_view KeyOf(std::span<const std::byte> record) const;
  // Returns the first slot, in list order, holding the key of `record`; kNone when none does.
  std::uint32_t Find(std::span<const std::byte> record) const;
  // Returns the slot holding the key of `record` for which `isIt(slot)` holds, or kNone.
  template <class Predicate>
  std::uint32_t FindSlotIf(std::span<const std::byte> record, Predicate isIt) const {
    const std::uint32_t first = Find(record);
    for (std::uint32_t slot = first; slot != kNone; slot = next_[slot]) {
      if (isIt(slot)) return slot;
    }
    return kNone;
  }
  // Adds `slot`, whose record holds the whole key field. Slots are added in list order, so it
  // goes after the others with its key.
  void Add(std::uint32_t slot);
  // Takes `slot` out while its record is still there. Removing the first slot of a key costs O(1).
  void Remove(std::uint32_t slot);
  // Makes room for `keyCount` keys without growing.
  void Reserve(std::size_t keyCount);

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFF'FFFF;
  static constexpr std::uint32_t kDeleted = 0xFFFF'FFFE;  // probing goes on past it

  struct Bucket {
    std::uint32_t first = kEmpty;  // or kDeleted
    std::uint32_t last = kNone;
    std::uint64_t hash = 0;
  };

  std::string_view KeyOfSlot(std::uint32_t slot) const;
  static std::uint64_t Hash(std::string_view key);
  // Returns the bucket holding `key`, or null.
  const Bucket* FindBucket(std::string_view key, std::uint64_t hash) const;
  Bucket* FindBucket(std::string_view key, std::uint64_t hash) {
    return const_cast<Bucket*>(std::as_const(*this).FindBucket(key, hash));
  }
  void Rehash(std::size_t bucketCount);

  std::size_t offset_;
  std::size_t width_;
  bool text_;
  const Records& records_;
  std::vector<Bucket> buckets_;  // a power of two in size
  std::size_t occupied_ = 0;     // buckets not kEmpty, deleted ones included
  std::size_t live_ = 0;         // buckets holding a key
  std::vector<std::uint32_t> next_;  // per slot: the next slot with its key, or kNone
};
