/*
 * Checks the small rules that guard record files: which header values are impossible, how the
 * bytes present compare with the count and size a header states, and when a record can carry a
 * deletion mark. The first two are plain arithmetic run over tables of numbers, and the last works
 * on record bytes and parsed templates.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "DbLib/DeletionRecord.h"
#include "DbLib/RecordFileLength.h"
#include "tests/DbLib/DbFixtures.h"

namespace {

TEST(RecordFileLengthTest, HeadersThatWouldReadWithoutBoundAreImpossible) {
  struct Case {
    std::int64_t count;
    std::int64_t size;
    bool impossible;
  };
  // Negative values are refused, as are records of size 0 when there are any, and a total above
  // 0x7FFFFFFF. 0x40000000 * 2 is 0x80000000, one too many, while 65535 * 32768 = 2147450880 still
  // fits.
  const Case cases[] = {
      {0, 0, false},          {-1, 40, true},         {1, -1, true},
      {1, 0, true},           {0, 40, false},         {0x7FFF'FFFF, 1, false},
      {0x7FFF'FFFF, 2, true}, {0x4000'0000, 2, true}, {65535, 32768, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " records of " << c.size);
    EXPECT_EQ(IsImpossibleHeader(c.count, c.size), c.impossible);
  }
}

TEST(RecordFileLengthTest, OnlyWholeSurplusRecordsAreAccepted) {
  struct Case {
    std::int64_t count;
    std::int64_t size;
    std::int64_t bytes;
    RecordsFit fit;
  };
  // The surplus must be a multiple of the record size: 160 - 120 is one record of 40, but 100 - 40
  // = 60 is one and a half. With size 0 there is no multiple to test, so leftover bytes are a
  // mismatch.
  const Case cases[] = {
      {3, 40, 120, RecordsFit::kExact},       {3, 40, 119, RecordsFit::kMismatch},
      {3, 40, 121, RecordsFit::kMismatch},    {3, 40, 160, RecordsFit::kWholeSurplus},
      {0, 40, 40, RecordsFit::kWholeSurplus}, {1, 40, 100, RecordsFit::kMismatch},
      {0, 0, 0, RecordsFit::kExact},          {0, 0, 5, RecordsFit::kMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " records of " << c.size << " in " << c.bytes << " bytes");
    EXPECT_EQ(FitOf(c.count, c.size, c.bytes), c.fit);
  }
}

TEST(DeletionRecordTest, TheMarkIsTheFirstByteAndATemplateWhoseKeyCoversItCannotCarryOne) {
  Bytes record = RecordBytes({.key = "KEY"});
  EXPECT_FALSE(IsDeletion(record));
  MarkDeletion(record);
  EXPECT_TRUE(IsDeletion(record));
  EXPECT_EQ(record, DeletionBytes("KEY"));
  EXPECT_FALSE(IsDeletion({}));

  struct Case {
    const char* text;
    bool canMark;
  };
  // Only field 0, the key, decides. In the third case another field covers byte 0 and the mark is
  // still possible.
  const Case cases[] = {
      {"1\r\nkey,4,8,C,\r\n", true},
      {"1\r\nkey,0,8,C,\r\n", false},
      {"2\r\nkey,0,0,C,\r\nrest,0,8,C,\r\n", true},  // a key of width 0 holds no byte
      {"2\r\nkey,1,3,C,\r\nrest,4,4,C,\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ZelDbTemplate dbTemplate;
    dbTemplate.LoadFromBytes(ToBytes(c.text), "TEST.DBT");
    EXPECT_EQ(CanMarkDeletion(dbTemplate), c.canMark);
  }
}

}  // namespace
