#include "DbLib/KeySort.h"

#include <algorithm>
#include <array>
#include <deque>
#include <utility>
#include <vector>

#include "common/ForEachPiece.h"
#include "common/Raise.h"

namespace {

// Fewer slots than this are not worth a thread of their own.
constexpr std::size_t kSlotsAPiece = std::size_t{1} << 16;

// Tells whether a's key comes before b's; the scratch strings hold keys that must be formatted.
class KeyLess {
 public:
  explicit KeyLess(const SortKeySource& keys) : keys_(keys) {}
  bool operator()(const KeySort::Item& a, const KeySort::Item& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    // Keys hold no NUL, so equal prefixes of keys no longer than the prefix are equal keys.
    if (!a.longer && !b.longer) return false;
    // string_view compares unsigned, as the C runtime's string comparison does.
    return keys_.KeyOf(a.slot, scratchA_) < keys_.KeyOf(b.slot, scratchB_);
  }

 private:
  const SortKeySource& keys_;
  std::string scratchA_;
  std::string scratchB_;
};

}  // namespace

std::uint64_t KeySort::PrefixOf(std::string_view key) {
  // Keys hold no NUL, so the padding puts a key before its extensions, and comparing prefixes
  // as numbers orders keys as their bytes do, unsigned, up to the prefix's length.
  std::uint64_t prefix = 0;
  for (std::size_t j = 0; j < kPrefixLength; ++j)
    prefix = prefix << 8 | (j < key.size() ? static_cast<unsigned char>(key[j]) : 0u);
  return prefix;
}

std::span<const KeySort::Item> KeySort::Sort(std::size_t slotCount, const SortKeySource& keys,
                                             std::span<const std::uint32_t> positions) {
  const std::size_t count = slotCount;
  if (count > kMaxSlotCount) RAISE(errors::kInvalidFile, "Invalid file");
  const bool ownPositions = positions.size() != count;
  items_.resize(count);
  const std::span<Item> items = items_;
  // Items go in from the highest position down: a stable sort keeps that order among equal
  // keys, which is the order equal keys take. Each slot has a place of its own, so pieces of
  // the slots fill at once.
  ForEachPiece(count, kSlotsAPiece, [&](std::size_t begin, std::size_t end) {
    std::string scratch;
    // Given positions scatter the items: each item's place is asked for some slots ahead.
    constexpr std::size_t kFetchDistance = 16;
    for (auto slot = static_cast<std::uint32_t>(begin); slot < end; ++slot) {
      if (!ownPositions && slot + kFetchDistance < end)
        __builtin_prefetch(&items[count - 1 - positions[slot + kFetchDistance]], 1);
      const std::string_view key = keys.KeyOf(slot, scratch);
      const std::size_t position = ownPositions ? slot : positions[slot];
      items[count - 1 - position] = {PrefixOf(key), slot, key.size() > kPrefixLength};
    }
  });
  // Records often lie in key order already, with new ones after them: the leading positions
  // in strictly ascending key order (the end of `items`) stay as they are, and only the rest
  // is sorted, then merged in.
  KeyLess less(keys);
  std::size_t run = std::min<std::size_t>(count, 1);
  while (run < count && less(items[count - run], items[count - 1 - run])) ++run;
  const std::span<Item> rest = items.first(count - run);
  const std::span<Item> ordered = items.last(run);
  std::ranges::reverse(ordered);  // from the lowest position up: in key order
  if (run == count) return items;
  // The rest is sorted and merged in through a buffer of its size only: merged from the front,
  // the order never overtakes the ordered items it has yet to read.
  spare_.resize(rest.size());
  SortByKey(keys, rest, spare_);
  const std::span<Item> sortedRest = spare_;
  std::ranges::copy(rest, sortedRest.begin());
  std::size_t fromRest = 0;
  std::size_t fromOrdered = rest.size();
  for (std::size_t next = 0; fromRest < sortedRest.size(); ++next) {
    // On equal keys the rest, at higher positions, comes first.
    const bool takeRest = fromOrdered == count || !less(items[fromOrdered], sortedRest[fromRest]);
    items[next] = takeRest ? sortedRest[fromRest++] : items[fromOrdered++];
  }
  // The buffer goes, as what the caller makes from the order next would otherwise find it
  // still held.
  spare_ = platform::PageVector<Item>();
  return items_;
}

void KeySort::SortByKey(const SortKeySource& keys, std::span<Item> items, std::span<Item> spare) const {
  const std::size_t count = items.size();
  SortByPrefix(items, spare);
  // Runs of equal prefixes with a key longer than the prefix: the bytes after it decide. A
  // prefix that one key alone holds decides by itself.
  for (std::size_t first = 0; first < count;) {
    std::size_t end = first + 1;
    bool longer = items[first].longer;
    while (end < count && items[end].prefix == items[first].prefix) longer |= items[end++].longer;
    if (longer && end - first > 1) SortByWholeKey(keys, items.subspan(first, end - first));
    first = end;
  }
}

void KeySort::SortByPrefix(std::span<Item> items, std::span<Item> spare) {
  std::array<std::array<std::size_t, 256>, kPrefixLength> counts{};
  for (const Item& item : items)
    for (std::size_t byte = 0; byte < kPrefixLength; ++byte)
      ++counts[byte][(item.prefix >> (8 * byte)) & 0xFF];
  std::span<Item> from = items;
  std::span<Item> to = spare.first(items.size());
  for (std::size_t byte = 0; byte < kPrefixLength; ++byte) {
    std::array<std::size_t, 256>& count = counts[byte];
    if (std::ranges::find(count, items.size()) != count.end()) continue;
    std::size_t start = 0;
    for (std::size_t& bucket : count) start += std::exchange(bucket, start);
    for (const Item& item : from) to[count[(item.prefix >> (8 * byte)) & 0xFF]++] = item;
    std::swap(from, to);
  }
  if (from.data() != items.data()) std::ranges::copy(from, items.begin());
}

void KeySort::SortByWholeKey(const SortKeySource& keys, std::span<Item> run) {
  // Each key read once; formatted ones need a home that does not move.
  std::deque<std::string> formatted;
  std::vector<std::pair<std::string_view, Item>> keyed;
  keyed.reserve(run.size());
  for (const Item& item : run) keyed.emplace_back(keys.KeyOf(item.slot, formatted.emplace_back()), item);
  // string_view compares unsigned, as the C runtime's string comparison does.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < run.size(); ++i) run[i] = keyed[i].second;
}
