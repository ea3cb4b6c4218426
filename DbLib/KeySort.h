#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/Pages.h"

// Where a sort reads its keys: the sort key of each slot, up to its first NUL.
class SortKeySource {
 public:
  virtual ~SortKeySource() = default;
  // Returns slot's sort key, which holds no NUL; a key that must be formatted goes into
  // `scratch`, and the view is valid until the next call with the same scratch.
  virtual std::string_view KeyOf(std::uint32_t slot, std::string& scratch) const = 0;
};

// Orders slots by their sort keys: ascending as unsigned bytes, equal keys with the higher
// position first. A least-significant-digit radix sort on each key's first kPrefixLength
// bytes, whole keys read only where prefixes tie; the leading positions that lie in strictly
// ascending key order already are not sorted again but merged in. The buffer of the order
// stays from one sort to the next, so that sorting as many items again faults in less fresh
// memory; the second one, as large as the items that are sorted rather than merged in, goes
// when the sort returns.
class KeySort {
 public:
  // How many leading bytes of a sort key the radix passes order by.
  static constexpr std::size_t kPrefixLength = 8;

  // Slots go up to this; Sort raises 0x2000b for more.
  static constexpr std::size_t kMaxSlotCount = std::size_t{1} << 31;

  // One sorted slot: the first kPrefixLength bytes of its key (big-endian, zero-padded, so 0
  // for an empty key), the slot, and whether the key goes on past the prefix. Twelve bytes, not
  // sixteen: the radix passes move each item up to eight times.
#pragma pack(push, 4)
  struct Item {
    std::uint64_t prefix;
    std::uint32_t slot : 31;
    std::uint32_t longer : 1;
  };
#pragma pack(pop)
  static_assert(sizeof(Item) == 12);

  // Sorts slots 0 to slotCount - 1 by `keys`. `positions`, when it holds an entry per slot,
  // gives the position each slot takes for equal keys; else a slot's position is itself.
  // Returns the items in order, valid until the next Sort. Raises 0x2000b "Invalid file" for
  // more than kMaxSlotCount slots.
  std::span<const Item> Sort(std::size_t slotCount, const SortKeySource& keys,
                             std::span<const std::uint32_t> positions = {});

  // Returns the first kPrefixLength bytes of `key` as a big-endian number, zero-padded.
  static std::uint64_t PrefixOf(std::string_view key);

 private:
  // Sorts `items` by key, stably: by prefix, then by whole key where prefixes tie.
  void SortByKey(const SortKeySource& keys, std::span<Item> items, std::span<Item> spare) const;
  // Sorts `items` by prefix, stably, one byte a pass, skipping a pass in which every item has
  // the same byte; `spare` holds at least as many.
  static void SortByPrefix(std::span<Item> items, std::span<Item> spare);
  // Orders a run of items with equal prefixes by their whole keys, keeping the run's order
  // among equal keys.
  static void SortByWholeKey(const SortKeySource& keys, std::span<Item> run);

  platform::PageVector<Item> items_;
  platform::PageVector<Item> spare_;
};
