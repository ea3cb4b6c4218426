#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "DbLib/KeySort.h"
#include "common/ErrorCodes.h"
#include "tests/support/Raised.h"

namespace {

class StringKeys final : public SortKeySource {
 public:
  explicit StringKeys(std::vector<std::string> keys) : keys_(std::move(keys)) {}
  std::string_view KeyOf(std::uint32_t slot, std::string& /*scratch*/) const override { return keys_[slot]; }
  const std::vector<std::string>& Keys() const { return keys_; }

 private:
  std::vector<std::string> keys_;
};

// The order KeySort must give: by key as unsigned bytes, equal keys with the higher position
// first, by std::stable_sort over the slots taken from the highest position down.
std::vector<std::uint32_t> ExpectedOrder(const std::vector<std::string>& keys,
                                         const std::vector<std::uint32_t>& positions) {
  std::vector<std::uint32_t> slots(keys.size());
  std::iota(slots.begin(), slots.end(), 0u);
  const auto position = [&](std::uint32_t slot) { return positions.empty() ? slot : positions[slot]; };
  std::ranges::sort(slots, [&](std::uint32_t a, std::uint32_t b) { return position(a) > position(b); });
  const auto unsignedLess = [&](std::uint32_t a, std::uint32_t b) {
    return std::ranges::lexicographical_compare(keys[a], keys[b], [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  };
  std::stable_sort(slots.begin(), slots.end(), unsignedLess);
  return slots;
}

std::vector<std::uint32_t> SortedSlots(KeySort& sorter, const StringKeys& keys,
                                       std::span<const std::uint32_t> positions) {
  std::vector<std::uint32_t> slots;
  for (const KeySort::Item& item : sorter.Sort(keys.Keys().size(), keys, positions))
    slots.push_back(item.slot);
  return slots;
}

// A key from few letters and lengths, so that many keys are equal or share the 8-byte prefix;
// bytes above 0x7F check the unsigned order.
std::string RandomKey(std::mt19937& random) {
  static constexpr char kLetters[] = {'A', 'B', 'Z', '0', '\x7F', '\x80', '\xE9', ' '};
  std::string key(std::uniform_int_distribution<int>(0, 12)(random), 'A');
  for (char& c : key) c = kLetters[std::uniform_int_distribution<int>(0, 7)(random)];
  if (key.size() > 3 && random() % 2 == 0) key.replace(0, std::min<std::size_t>(key.size(), 9), "SAMEPREFI");
  return key;
}

constexpr std::size_t kMillion = 1'000'000;

TEST(KeySortTest, AgreesWithStableSortOnAMillionKeys) {
  struct Case {
    const char* what;
    // A database often lies in key order with new records after it.
    bool sortedButTheLast1000;
    bool permutedPositions;
  };
  const Case cases[] = {
      {"random keys", false, false},
      {"sorted keys with random ones after them", true, false},
      {"random keys at written positions", false, true},
  };
  std::mt19937 random(20);
  KeySort sorter;  // one sorter for all cases, as a database keeps it from sort to sort
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> texts(kMillion);
    for (std::string& text : texts) text = RandomKey(random);
    if (c.sortedButTheLast1000)
      std::sort(texts.begin(), texts.end() - 1000, [](const std::string& a, const std::string& b) {
        return std::string_view(a) < std::string_view(b);
      });
    const StringKeys keys(std::move(texts));
    std::vector<std::uint32_t> positions;
    if (c.permutedPositions) {
      positions.resize(kMillion);
      std::iota(positions.begin(), positions.end(), 0u);
      std::ranges::shuffle(positions, random);
    }
    const std::vector<std::uint32_t> sorted = SortedSlots(sorter, keys, positions);
    const std::vector<std::uint32_t> expected = ExpectedOrder(keys.Keys(), positions);
    ASSERT_EQ(sorted.size(), expected.size());
    // A million slots are too many to print: the first difference tells enough.
    const auto difference = std::ranges::mismatch(sorted, expected);
    EXPECT_TRUE(difference.in1 == sorted.end()) << "first difference at " << difference.in1 - sorted.begin();
  }
}

TEST(KeySortTest, EqualKeysPutTheHigherPositionFirstAndShortKeysBeforeTheirExtensions) {
  const StringKeys keys({"B", "A", "ABCDEFGHIJ", "ABCDEFGH", "A", "\xC4", "ABCDEFGHI", "B"});
  KeySort sorter;
  EXPECT_EQ(SortedSlots(sorter, keys, {}), (std::vector<std::uint32_t>{4, 1, 3, 6, 2, 7, 0, 5}));
}

// An item keeps 31 bits of its slot: more slots are refused before any key is read, rather
// than sorted under slots cut short.
TEST(KeySortTest, MoreSlotsThanAnItemHoldsAreRefused) {
  const StringKeys keys({});
  KeySort sorter;
  EXPECT_EQ(RaisedCode([&] { sorter.Sort(KeySort::kMaxSlotCount + 1, keys); }), errors::kInvalidFile);
}

}  // namespace
