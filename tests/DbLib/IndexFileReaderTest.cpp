/*
 * Checks IndexFileReader on index files built byte by byte in memory: a complete one with two
 * entries, then zeroed buffers at the length where a header first fits.
 */
#include <gtest/gtest.h>

#include <string>

#include "DbLib/IndexFileReader.h"
#include "tests/support/LittleEndian.h"

namespace {

std::string Text(std::span<const std::byte> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(IndexFileReaderTest, ReadsTheHeaderFieldsAndEachEntrysKeyAndOffset) {
  ByteBuilder bytes;
  bytes.Raw("indx").U32(0).U32(1).I32(777).U32(2).U32(6 + 4).Zeros(32);
  bytes.Text("NAM", 4).U8(0).U8('C').U8(0).U8(0).U32(6);
  bytes.Text("ALPHA", 6).U32(56).Text("BRAVO1", 6).U32(0xFFFF'FFF0);
  const Bytes file = bytes.Get();

  const IndexFileReader reader(file);
  ASSERT_TRUE(reader.HoldsHeader());
  EXPECT_TRUE(reader.HasSignature());
  EXPECT_EQ(reader.Version(), 1u);
  EXPECT_EQ(Text(reader.KeyName()), std::string("NAM\0", 4));
  EXPECT_EQ(reader.KeyType(), 'C');
  EXPECT_EQ(reader.KeyWidth(), 6u);
  EXPECT_EQ(reader.EntrySize(), 10u);
  EXPECT_EQ(reader.EntryCount(), 2u);
  EXPECT_EQ(reader.ExpectedLength(), file.size());
  EXPECT_EQ(Text(reader.Key(0)), std::string("ALPHA\0", 6));
  EXPECT_EQ(reader.RecordOffset(0), 56u);
  EXPECT_EQ(Text(reader.Key(1)), "BRAVO1");
  EXPECT_EQ(reader.RecordOffset(1), 0xFFFF'FFF0u);
}

TEST(IndexFileReaderTest, TellsAShortFileAndAWrongSignatureApart) {
  // One byte short of a header. At 68 zero bytes the header fits without its signature, and an
  // entry count of 0 leaves the expected length at 68.
  Bytes file(67);
  EXPECT_FALSE(IndexFileReader(file).HoldsHeader());
  file.resize(68);
  ASSERT_TRUE(IndexFileReader(file).HoldsHeader());
  EXPECT_FALSE(IndexFileReader(file).HasSignature());
  EXPECT_EQ(IndexFileReader(file).ExpectedLength(), 68u);
}

}  // namespace
