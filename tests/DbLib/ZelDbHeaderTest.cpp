/*
 * Checks that the two file headers read their fields from the right offsets and write back every
 * byte they do not own. A patterned header is filled with known values, read in, and compared with
 * the bytes the header object produces after its setters have run. The two formats store record
 * count and record size in opposite order, so the tests use unequal values that would expose a
 * swap.
 */
#include <gtest/gtest.h>

#include "DbLib/ZelDbdHeader.h"
#include "DbLib/ZelDexHeader.h"
#include "tests/support/LittleEndian.h"

namespace {

// A header whose every byte differs from its neighbours, with the given name in front.
Bytes PatternedHeader(std::size_t size, std::string_view name, std::size_t nameWidth) {
  Bytes bytes(size);
  // The values run from 0x40 upwards without repeating at these sizes, so a byte that is moved or
  // lost shows up in the comparison.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::byte>(0x40 + i);
  // A short name is filled up with NULs; one longer than the field is cut and leaves no
  // terminator.
  for (std::size_t i = 0; i < nameWidth; ++i)
    bytes[i] = static_cast<std::byte>(i < name.size() ? name[i] : 0);
  return bytes;
}

void StoreAt(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  // Stores the lowest byte first, whatever the byte order of the machine running the test.
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::byte>(value >> (8 * i));
}

TEST(ZelDbHeaderTest, DbdHeaderReadsCountBeforeSizeAndRewritesOnlyStampAndCount) {
  Bytes original = PatternedHeader(56, "AIRPORT", 12);
  StoreAt(original, 16, 100);
  StoreAt(original, 20, 3);
  ZelDbdHeader header;
  EXPECT_EQ(header.ReadFromMemory(original), 56u);
  EXPECT_EQ(header.Size(), 56u);
  EXPECT_EQ(header.GetRecordCount(), 100);
  EXPECT_EQ(header.GetRecordSize(), 3);
  EXPECT_EQ(header.GetName(), "AIRPORT");

  Bytes expected = original;
  // The stamp at offset 12 comes from the argument, so it is the one field that differs before any
  // setter is called. The bytes from 24 on must come back as they were read.
  StoreAt(expected, 12, 0x5A5A1234);
  EXPECT_EQ(header.Bytes(0x5A5A1234), expected);

  header.SetRecordCount(7);
  StoreAt(expected, 12, 99);
  StoreAt(expected, 16, 7);
  EXPECT_EQ(header.Bytes(99), expected);
  EXPECT_EQ(header.GetRecordCount(), 7);
  EXPECT_EQ(header.GetRecordSize(), 3);
}

TEST(ZelDbHeaderTest, DexHeaderReadsSizeBeforeCountAndRoundTripsUnchanged) {
  Bytes original = PatternedHeader(40, "RUNWAY.DBD", 32);
  StoreAt(original, 32, 100);
  StoreAt(original, 36, 3);
  ZelDexHeader header;
  EXPECT_EQ(header.ReadFromMemory(original), 40u);
  EXPECT_EQ(header.GetRecordSize(), 100);
  EXPECT_EQ(header.GetRecordCount(), 3);
  EXPECT_EQ(header.GetName(), "RUNWAY.DBD");
  EXPECT_EQ(header.Bytes(12345), original);  // no time stamp

  header.SetRecordCount(9);
  header.SetRecordSize(-2);
  Bytes expected = original;
  StoreAt(expected, 36, 9);
  // -2 as an unsigned 32-bit value: negative sizes are stored as they are, not refused.
  StoreAt(expected, 32, 0xFFFFFFFE);
  EXPECT_EQ(header.Bytes(0), expected);
}

TEST(ZelDbHeaderTest, NamesFillingTheirFieldHaveNoTerminator) {
  const Bytes dbd = PatternedHeader(56, "ABCDEFGHIJKLMNOP", 12);
  ZelDbdHeader dbdHeader;
  dbdHeader.ReadFromMemory(dbd);
  EXPECT_EQ(dbdHeader.GetName(), "ABCDEFGHIJKL");

  const Bytes dex = PatternedHeader(40, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", 32);
  ZelDexHeader dexHeader;
  dexHeader.ReadFromMemory(dex);
  EXPECT_EQ(dexHeader.GetName(), "0123456789ABCDEFGHIJKLMNOPQRSTUV");

  const Bytes empty = PatternedHeader(40, "", 32);
  // Reading into the header that just held 32 characters shows that nothing of the old name
  // remains.
  dexHeader.ReadFromMemory(empty);
  EXPECT_EQ(dexHeader.GetName(), "");
}

}  // namespace
