#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Pages.h"

// Finds a database's records by their key field (field 0) in constant time, answering as a
// scan in list order would. Records are named by their slot in the database; the index reads
// their bytes through `bytesOf`, which must stay callable as long as the index.
//
// A key is compared as its normalized bytes: for a text field the bytes up to and including
// the first NUL within the width, else the whole width; for other types the whole width. A
// scan compares a probe's field over the probe's normalized length; a record matches exactly
// when its own normalized bytes equal the probe's (a NUL at the same place, or both full), so
// equal normalized keys is the scan's rule.
//
// An open-addressing table of compact buckets, each the first slot of one distinct key and 32
// bits of the key's hash, sized once from the record count; further slots of a key are chained
// in list order through next_. A bucket reads its key from its first slot's record, so no key
// is copied.
class RecordKeyIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFF'FFFF;
  using BytesOf = std::function<std::span<const std::byte>(std::uint32_t slot)>;

  // A set of keys, read as an index reads them, that tells of a record whether the set may
  // hold its key: always so for a key of the set, seldom for another. One bit of each key's
  // hash in a table of sixteen bits a key, small enough to stay in the cache.
  class KeyFilter {
   public:
    KeyFilter(const RecordKeyIndex& index, std::size_t keyCount);
    // Takes the key of `record`, which holds the whole key field.
    void Add(std::span<const std::byte> record);
    bool MayHold(std::span<const std::byte> record) const;

   private:
    std::size_t BitOf(std::span<const std::byte> record) const;

    const RecordKeyIndex& index_;
    std::vector<std::uint64_t> bits_;  // a power of two of them
  };

  // Keys are the `width` bytes at `offset` of each record; `text` for a 'C' field. Room is
  // made for `slotCount` slots without growing.
  RecordKeyIndex(std::int32_t offset, std::int32_t width, bool text, BytesOf bytesOf, std::size_t slotCount);

  // Returns the normalized key of a record's bytes, which hold the whole field.
  std::string_view KeyOf(std::span<const std::byte> record) const;
  // Returns the first slot, in list order, holding the key of `record`; kNone when none does.
  std::uint32_t Find(std::span<const std::byte> record) const;
  // Fetch from memory ahead of a Find(record) some records later, so that the lookup finds in
  // the cache what it reads, instead of waiting for memory twice: first the bucket where the
  // record's key belongs, then, a few records on, the key bytes of the record that bucket names.
  // Only hints; `record` holds the whole key field.
  void PrefetchBucket(std::span<const std::byte> record) const;
  void PrefetchMatch(std::span<const std::byte> record) const;
  // Adds `slot`, whose record holds the whole key field. Slots are added in list order, so it
  // goes after the others with its key.
  void Add(std::uint32_t slot);
  // Adds slots 0 to slotCount - 1 in order, those that `include` accepts, as Add would one by
  // one. Faster for many: each key's bucket is fetched from memory a few keys ahead of its turn,
  // instead of the table being read one cache miss at a time.
  void AddAll(std::uint32_t slotCount, const std::function<bool(std::uint32_t slot)>& include);
  // Takes `slot` out while its record is still there. Removing the first slot of a key costs O(1).
  void Remove(std::uint32_t slot);

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFF'FFFF;
  static constexpr std::uint32_t kDeleted = 0xFFFF'FFFE;  // probing goes on past it

  struct Bucket {
    std::uint32_t first = kEmpty;  // or kDeleted
    std::uint32_t hash = 0;        // the high half of the key's hash
  };

  std::string_view KeyOfSlot(std::uint32_t slot) const { return KeyOf(bytesOf_(slot)); }
  // Add with the slot's key and its hash at hand.
  void AddKey(std::uint32_t slot, std::string_view key, std::uint64_t hash);
  static std::uint64_t Hash(std::string_view key);
  // Returns the position of the bucket holding `key`, or kNone.
  std::size_t FindBucket(std::string_view key, std::uint64_t hash) const;
  void Rehash(std::size_t bucketCount);

  std::size_t offset_;
  std::size_t width_;
  bool text_;
  BytesOf bytesOf_;
  platform::PageVector<Bucket> buckets_;      // a power of two in size
  std::size_t occupied_ = 0;                  // buckets not kEmpty, deleted ones included
  std::size_t live_ = 0;                      // buckets holding a key
  platform::PageVector<std::uint32_t> next_;  // per slot: the next slot with its key, or kNone
};
