/*
 * Checks how RecordStore keeps records in numbered slots: loading a block cut or padded to the
 * template's size, appending single records with their own template, and removing slots until
 * Compact renumbers the rest. The helpers turn slots into strings so that whole contents can be
 * compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DbLib/RecordStore.h"
#include "tests/support/TempDir.h"

namespace {

ZelDbTemplate Layout(const char* text) {
  ZelDbTemplate layout;
  layout.LoadFromBytes(ToBytes(text), "TEST.DBT");
  return layout;
}

std::string Text(std::span<const std::byte> bytes) {
  // The length is passed explicitly, so the NULs that pad a record stay in the string.
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<std::string> Records(const RecordStore& store) {
  std::vector<std::string> records;
  for (std::uint32_t slot = 0; slot < store.SlotCount(); ++slot) records.push_back(Text(store.Bytes(slot)));
  return records;
}

TEST(RecordStoreTest, HoldsFileRecordsAtTheTemplatesSizeAndAppendedOnesAtTheirOwn) {
  const ZelDbTemplate four = Layout("1\r\nkey,0,4,C,\r\n");
  const ZelDbTemplate two = Layout("1\r\nkey,0,2,C,\r\n");
  struct Case {
    std::size_t storedSize;
    std::string source;
    std::vector<std::string> records;  // at the template's 4 bytes
  };
  // The stored size sets the step through the source and the template sets what is kept: at 5
  // bytes a record, "abcdefghij" splits into "abcde" and "fghij", each cut to 4.
  const Case cases[] = {
      {3, "abcdef", {std::string("abc\0", 4), std::string("def\0", 4)}},
      {4, "abcdefgh", {"abcd", "efgh"}},
      {5, "abcdefghij", {"abcd", "fghi"}},
  };
  // One store serves every case, so each Load must replace what the last one held. It hands back
  // the addresses of the templates themselves, so they are declared first and outlive it.
  RecordStore store;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedSize);
    store.Load(ToBytes(c.source), 2, c.storedSize, four);
    EXPECT_EQ(Records(store), c.records);
    ASSERT_TRUE(store.Contiguous().has_value());
    EXPECT_EQ(Text(*store.Contiguous()), c.records[0] + c.records[1]);
  }
  EXPECT_EQ(store.Append(ToBytes("xyz"), two), 2u);
  EXPECT_EQ(Text(store.Bytes(2)), "xy");
  EXPECT_EQ(&store.Layout(2), &two);
  EXPECT_EQ(&store.Layout(0), &four);
  EXPECT_FALSE(store.Contiguous().has_value());
}

TEST(RecordStoreTest, CompactClosesTheGapsInOrderAndTellsEachMove) {
  const ZelDbTemplate one = Layout("1\r\nkey,0,1,C,\r\n");
  RecordStore store;
  store.Load(ToBytes("abcd"), 4, 1, one);
  for (const char c : {'e', 'f', 'g'}) store.Append(ToBytes(std::string(1, c)), one);
  // Slots 0 to 6 hold a to g, so this takes out a, c and f, from both the loaded and the appended
  // records.
  for (const std::uint32_t slot : {0u, 2u, 5u}) store.Remove(slot);
  EXPECT_TRUE(store.IsRemoved(2));
  EXPECT_EQ(store.RemovedCount(), 3u);
  EXPECT_FALSE(store.Contiguous().has_value());

  std::vector<std::pair<std::uint32_t, std::uint32_t>> moves;
  EXPECT_EQ(store.Compact([&](std::uint32_t from, std::uint32_t to) { moves.emplace_back(from, to); }), 4u);
  EXPECT_EQ(Records(store), (std::vector<std::string>{"b", "d", "e", "g"}));
  // Moves are told in ascending order and a target is never above its source, so a caller can
  // renumber its own slot references as it goes. Slot 2 now holds "e", so it no longer counts as
  // removed.
  EXPECT_EQ(moves, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 0}, {3, 1}, {4, 2}, {6, 3}}));
  EXPECT_EQ(store.RemovedCount(), 0u);
  EXPECT_FALSE(store.IsRemoved(2));
}

}  // namespace
