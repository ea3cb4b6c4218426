/*
 * Keeps a hash table from key bytes to record slots. A record's bytes pass through KeyOf and Hash;
 * the hash's high half then picks a home bucket and serves as the tag that FindBucket compares
 * before it reads a record. Add and AddAll both end in AddKey, which chains a repeated key or
 * claims a bucket, calling Rehash when too few stay empty. Keys are read from the records
 * themselves, so a slot's bytes must stay readable and its key unchanged while it is indexed.
 */
#include "DbLib/RecordKeyIndex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <utility>

namespace {

// A power of two, so that a mask can replace a modulo, with room for keyCount distinct keys below
// the three-quarters limit: 100 keys give 149, rounded up to 256; none give 16.
std::size_t BucketCountFor(std::size_t keyCount) { return std::bit_ceil(keyCount * 4 / 3 + 16); }

}  // namespace

RecordKeyIndex::RecordKeyIndex(std::int32_t offset, std::int32_t width, bool text, BytesOf bytesOf,
                               std::size_t slotCount)
    : offset_(static_cast<std::size_t>(offset)),
      width_(static_cast<std::size_t>(width)),
      text_(text),
      bytesOf_(std::move(bytesOf)),
      buckets_(BucketCountFor(slotCount)),
      next_(slotCount, kNone) {
  assert(offset >= 0 && width >= 0);
}

std::string_view RecordKeyIndex::KeyOf(std::span<const std::byte> record) const {
  // Subtracting instead of adding offset and width keeps the check itself from overflowing.
  assert(offset_ <= record.size() && width_ <= record.size() - offset_);
  std::string_view key(reinterpret_cast<const char*>(record.data()) + offset_, width_);
  if (text_) {
    if (const std::size_t end = key.find('\0'); end != std::string_view::npos) key = key.substr(0, end + 1);
  }
  return key;
}

std::uint64_t RecordKeyIndex::Hash(std::string_view key) {
  // FNV-1a, then a multiplication that spreads it over the high bits the buckets use.
  std::uint64_t hash = 0xCBF2'9CE4'8422'2325;
  // The cast matters where char is signed: a byte such as 0xE9 would otherwise be sign-extended
  // and flip the upper bits too.
  for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 0x0000'0100'0000'01B3;
  return hash * 0x9E37'79B9'7F4A'7C15;
}

std::size_t RecordKeyIndex::FindBucket(std::string_view key, std::uint64_t hash) const {
  const std::size_t mask = buckets_.size() - 1;
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  // Probes linearly from the home bucket, wrapping at the end: with 16 buckets, 15 is followed by
  // 0. The loop has no other bound than an empty bucket, which AddKey's limit guarantees.
  for (std::size_t i = (hash >> 32) & mask;; i = (i + 1) & mask) {
    const Bucket& bucket = buckets_[i];
    if (bucket.first == kEmpty) return kNone;
    // Different keys can share a tag, so the key bytes decide; the tag only spares most of those
    // reads.
    if (bucket.first != kDeleted && bucket.hash == tag && KeyOfSlot(bucket.first) == key) return i;
  }
}

std::uint32_t RecordKeyIndex::Find(std::span<const std::byte> record) const {
  const std::string_view key = KeyOf(record);
  const std::size_t bucket = FindBucket(key, Hash(key));
  return bucket == kNone ? kNone : buckets_[bucket].first;
}

void RecordKeyIndex::PrefetchBucket(std::span<const std::byte> record) const {
  __builtin_prefetch(&buckets_[(Hash(KeyOf(record)) >> 32) & (buckets_.size() - 1)]);
}

void RecordKeyIndex::PrefetchMatch(std::span<const std::byte> record) const {
  const std::uint64_t hash = Hash(KeyOf(record));
  const Bucket& bucket = buckets_[(hash >> 32) & (buckets_.size() - 1)];
  // The home bucket only: probing rarely goes further.
  if (bucket.first == kEmpty || bucket.first == kDeleted || bucket.hash != static_cast<std::uint32_t>(hash >> 32))
    return;
  __builtin_prefetch(bytesOf_(bucket.first).data() + offset_);
}

// Each 64-bit word serves four keys: 1000 keys ask for 251 words and get 256. The filter keeps a
// reference to the index, which must outlive it.
RecordKeyIndex::KeyFilter::KeyFilter(const RecordKeyIndex& index, std::size_t keyCount)
    : index_(index), bits_(std::bit_ceil(keyCount / 4 + 1)) {}

std::size_t RecordKeyIndex::KeyFilter::BitOf(std::span<const std::byte> record) const {
  const std::string_view key = index_.KeyOf(record);
  return (Hash(key) >> 32) & (bits_.size() * 64 - 1);
}

void RecordKeyIndex::KeyFilter::Add(std::span<const std::byte> record) {
  const std::size_t bit = BitOf(record);
  bits_[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

// A clear bit proves the key was not added; a set bit may come from another key that maps to it.
bool RecordKeyIndex::KeyFilter::MayHold(std::span<const std::byte> record) const {
  const std::size_t bit = BitOf(record);
  return (bits_[bit / 64] >> (bit % 64) & 1) != 0;
}

void RecordKeyIndex::Add(std::uint32_t slot) {
  const std::string_view key = KeyOfSlot(slot);
  AddKey(slot, key, Hash(key));
}

void RecordKeyIndex::AddAll(std::uint32_t slotCount, const std::function<bool(std::uint32_t slot)>& include) {
  // Batches of keys: all hashed and their buckets asked for, then all added, by which time
  // the buckets have mostly arrived.
  constexpr std::size_t kBatch = 16;
  struct Pending {
    std::uint32_t slot;
    std::string_view key;
    std::uint64_t hash;
  };
  std::array<Pending, kBatch> batch;
  for (std::uint32_t slot = 0; slot < slotCount;) {
    std::size_t size = 0;
    for (; slot < slotCount && size < kBatch; ++slot) {
      if (!include(slot)) continue;
      const std::string_view key = KeyOfSlot(slot);
      const std::uint64_t hash = Hash(key);
      __builtin_prefetch(&buckets_[(hash >> 32) & (buckets_.size() - 1)]);
      batch[size++] = {slot, key, hash};
    }
    // If AddKey rehashes midway, the remaining entries still hold good: their hashes do not depend
    // on the table's size, and only the prefetches are wasted.
    for (std::size_t i = 0; i < size; ++i) AddKey(batch[i].slot, batch[i].key, batch[i].hash);
  }
}

void RecordKeyIndex::AddKey(std::uint32_t slot, std::string_view key, std::uint64_t hash) {
  if (next_.size() <= slot) next_.resize(std::max<std::size_t>(slot + 1, next_.size() * 2), kNone);
  // The slot becomes the end of its chain, whatever link an earlier use left here.
  next_[slot] = kNone;
  if (const std::size_t bucket = FindBucket(key, hash); bucket != kNone) {
    // Another record with this key comes first; chains are short, keys being mostly unique.
    std::uint32_t last = buckets_[bucket].first;
    while (next_[last] != kNone) last = next_[last];
    assert(last < slot);
    next_[last] = slot;
    return;
  }
  // Keep at least a quarter of the buckets empty, so that every probe ends soon; when deleted
  // buckets fill them, rebuilding at the same size is enough.
  if ((occupied_ + 1) * 4 > buckets_.size() * 3) Rehash(live_ * 2 < buckets_.size() ? buckets_.size() : buckets_.size() * 2);
  // Read after the possible Rehash, which may have changed the size. With 16 buckets, 12 can be
  // occupied; the next new key triggers the rebuild.
  const std::size_t mask = buckets_.size() - 1;
  std::size_t i = (hash >> 32) & mask;
  while (buckets_[i].first != kEmpty && buckets_[i].first != kDeleted) i = (i + 1) & mask;
  // A reused deleted bucket is already counted in occupied_. Taking it cannot duplicate the key,
  // since FindBucket has searched past it to an empty bucket.
  if (buckets_[i].first == kEmpty) ++occupied_;
  ++live_;
  buckets_[i] = {slot, static_cast<std::uint32_t>(hash >> 32)};
}

void RecordKeyIndex::Remove(std::uint32_t slot) {
  const std::string_view key = KeyOfSlot(slot);
  const std::size_t found = FindBucket(key, Hash(key));
  if (found == kNone) return;
  Bucket& bucket = buckets_[found];
  if (bucket.first == slot) {
    if (next_[slot] == kNone) {
      // Marking it empty instead would end probes here and hide keys that were placed further
      // along. occupied_ stays as it is, because the bucket still lengthens probes.
      bucket.first = kDeleted;
      --live_;
    } else {
      bucket.first = next_[slot];  // holds the same key, so the bucket stays where it is
    }
  } else {
    // Finds the slot before this one in the chain and links past it: in 3, 7, 9, removing 7 makes
    // 3 point to 9.
    std::uint32_t previous = bucket.first;
    while (next_[previous] != kNone && next_[previous] != slot) previous = next_[previous];
    if (next_[previous] != slot) return;
    next_[previous] = next_[slot];
  }
  next_[slot] = kNone;
}

// Drops deleted buckets, so occupied_ equals live_ afterwards. Keys in the old table are distinct,
// so none are compared and no record is read; chains in next_ go by slot and need no change.
// bucketCount must be a power of two.
void RecordKeyIndex::Rehash(std::size_t bucketCount) {
  platform::PageVector<Bucket> old = std::exchange(buckets_, platform::PageVector<Bucket>(bucketCount));
  occupied_ = 0;
  live_ = 0;
  const std::size_t mask = bucketCount - 1;
  for (const Bucket& bucket : old) {
    if (bucket.first == kEmpty || bucket.first == kDeleted) continue;
    // The tag is the hash's high half, which is all the position needs.
    std::size_t i = bucket.hash & mask;
    while (buckets_[i].first != kEmpty) i = (i + 1) & mask;
    buckets_[i] = bucket;
    ++occupied_;
    ++live_;
  }
}
