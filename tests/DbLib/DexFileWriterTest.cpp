/*
 * Writes DEX files with DexFileWriter and compares them byte by byte with images built by the
 * fixtures. Records are collected by Add, and Write then puts out the header and the records in
 * the order they were added. The database name has to fit the header's 32 bytes, which is checked
 * before a file is created.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DbLib/DeletionRecord.h"
#include "DbLib/DexFileWriter.h"
#include "common/ErrorCodes.h"
#include "tests/DbLib/DbFixtures.h"
#include "tests/support/Raised.h"

namespace {

class DexFileWriterTest : public testing::Test {
 protected:
  DexFileWriterTest() { sandbox_.Put("TEST.DBT", kTestTemplate); }  // makes DATABASE
  Sandbox sandbox_;
};

TEST_F(DexFileWriterTest, WritesTheHeaderNamingTheDatabaseThenTheRecords) {
  // A deletion record is added and counted like any other.
  const std::vector<Bytes> records = {RecordBytes({.key = "A", .number = 7}), DeletionBytes("B")};
  DexFileWriter writer("AIRPORT.DBD", kTestRecordSize);
  for (const Bytes& record : records) writer.Add(record);
  EXPECT_EQ(writer.Count(), 2);
  writer.Write(sandbox_.PathOf("UPDATE.DEX"), platform::Default());
  EXPECT_EQ(sandbox_.Read("UPDATE.DEX"), DexBytes("AIRPORT.DBD", kTestRecordSize, 2, Join(records)));
}

TEST_F(DexFileWriterTest, ANameTheHeaderCannotHoldIsRefusedBeforeAnythingIsWritten) {
  // 32 characters fill the name field to its last byte, with no zero byte after them; one more is
  // refused.
  const std::string fits(32, 'N');
  DexFileWriter full(fits, kTestRecordSize);
  full.Write(sandbox_.PathOf("FULL.DEX"), platform::Default());
  EXPECT_EQ(sandbox_.Read("FULL.DEX"), DexBytes(fits, kTestRecordSize, 0, {}));

  const DexFileWriter tooLong(fits + "N", kTestRecordSize);
  const std::string path = sandbox_.PathOf("LONG.DEX");
  EXPECT_EQ(RaisedMessage([&] { tooLong.Write(path, platform::Default()); }),
            "Invalid database name " + fits + "N in " + path);
  EXPECT_EQ(RaisedCode([&] { tooLong.CheckFits(path); }), errors::kInvalidDatabaseName);
  EXPECT_FALSE(std::filesystem::exists(sandbox_.Dir().Path() / "DATABASE" / "LONG.DEX"));
}

}  // namespace
