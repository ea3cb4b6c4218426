#include "DbLib/RecordKeyIndex.h"

#include <bit>
#include <cassert>
#include <functional>
#include <utility>

#include "DbLib/ZelDbRecord.h"

RecordKeyIndex::RecordKeyIndex(std::int32_t offset, std::int32_t width, bool text, const Records& records)
    : offset_(static_cast<std::size_t>(offset)),
      width_(static_cast<std::size_t>(width)),
      text_(text),
      records_(records),
      buckets_(16) {
  assert(offset >= 0 && width >= 0);
}

std::string_view RecordKeyIndex::KeyOf(std::span<const std::byte> record) const {
  assert(offset_ <= record.size() && width_ <= record.size() - offset_);
  std::string_view key(reinterpret_cast<const char*>(record.data()) + offset_, width_);
  if (text_) {
    if (const std::size_t end = key.find('\0'); end != std::string_view::npos) key = key.substr(0, end + 1);
  }
  return key;
}

std::string_view RecordKeyIndex::KeyOfSlot(std::uint32_t slot) const { return KeyOf(records_[slot]->Data()); }

std::uint64_t RecordKeyIndex::Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

const RecordKeyIndex::Bucket* RecordKeyIndex::FindBucket(std::string_view key, std::uint64_t hash) const {
  const std::size_t mask = buckets_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Bucket& bucket = buckets_[i];
    if (bucket.first == kEmpty) return nullptr;
    if (bucket.first != kDeleted && bucket.hash == hash && KeyOfSlot(bucket.first) == key) return &bucket;
  }
}

std::uint32_t RecordKeyIndex::Find(std::span<const std::byte> record) const {
  const std::string_view key = KeyOf(record);
  const Bucket* bucket = FindBucket(key, Hash(key));
  return bucket == nullptr ? kNone : bucket->first;
}

void RecordKeyIndex::Add(std::uint32_t slot) {
  if (next_.size() <= slot) next_.resize(std::max<std::size_t>(slot + 1, next_.size() * 2), kNone);
  next_[slot] = kNone;
  const std::string_view key = KeyOfSlot(slot);
  const std::uint64_t hash = Hash(key);
  if (Bucket* bucket = FindBucket(key, hash); bucket != nullptr) {
    assert(bucket->last < slot);
    next_[bucket->last] = slot;
    bucket->last = slot;
    return;
  }
  // Keep at least a quarter of the buckets empty, so that every probe ends soon; when deleted
  // buckets fill them, rebuilding at the same size is enough.
  if ((occupied_ + 1) * 4 > buckets_.size() * 3) Rehash(live_ * 2 < buckets_.size() ? buckets_.size() : buckets_.size() * 2);
  const std::size_t mask = buckets_.size() - 1;
  std::size_t i = hash & mask;
  while (buckets_[i].first != kEmpty && buckets_[i].first != kDeleted) i = (i + 1) & mask;
  if (buckets_[i].first == kEmpty) ++occupied_;
  ++live_;
  buckets_[i] = {slot, slot, hash};
}

void RecordKeyIndex::Remove(std::uint32_t slot) {
  const std::string_view key = KeyOfSlot(slot);
  Bucket* bucket = FindBucket(key, Hash(key));
  if (bucket == nullptr) return;
  if (bucket->first == slot) {
    if (bucket->last == slot) {
      bucket->first = kDeleted;
      bucket->last = kNone;
      --live_;
    } else {
      bucket->first = next_[slot];  // holds the same key, so the bucket stays where it is
    }
  } else {
    std::uint32_t previous = bucket->first;
    while (next_[previous] != kNone && next_[previous] != slot) previous = next_[previous];
    if (next_[previous] != slot) return;
    next_[previous] = next_[slot];
    if (bucket->last == slot) bucket->last = previous;
  }
  next_[slot] = kNone;
}

void RecordKeyIndex::Reserve(std::size_t keyCount) {
  const std::size_t wanted = std::bit_ceil(keyCount * 4 / 3 + 16);
  if (wanted > buckets_.size()) Rehash(wanted);
  if (next_.size() < keyCount) next_.resize(keyCount, kNone);
}

void RecordKeyIndex::Rehash(std::size_t bucketCount) {
  std::vector<Bucket> old = std::exchange(buckets_, std::vector<Bucket>(bucketCount));
  occupied_ = 0;
  live_ = 0;
  const std::size_t mask = bucketCount - 1;
  for (const Bucket& bucket : old) {
    if (bucket.first == kEmpty || bucket.first == kDeleted) continue;
    std::size_t i = bucket.hash & mask;
    while (buckets_[i].first != kEmpty) i = (i + 1) & mask;
    buckets_[i] = bucket;
    ++occupied_;
    ++live_;
  }
}
