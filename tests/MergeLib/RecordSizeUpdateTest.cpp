#include <gtest/gtest.h>

#include "MergeLib/RecordSizeUpdate.h"
#include "tests/MergeLib/RunwayFixture.h"
#include "common/DivertedMessages.h"
#include "tests/support/Raised.h"

namespace {

constexpr int kSize = RunwayFixture::kRecordSize;

// Runs -S on DEX file `name` as a merge on disk does; `heard` gets what its listener is told.
bool UpdateOnDisk(const std::string& name, HeardChanges& heard) {
  DiskWorkspace workspace;
  return UpdateRecordSize(name, workspace, heard);
}

TEST(RecordSizeUpdateTest, BringsRecordsToTheTemplateSize) {
  const RunwayFixture fixture({});
  const std::vector<Runway> runways = {{"K1", "KJFK", "04L"}, {"K2", "EGLL", "09R"}, {"K3", "LFPG", "08L"}};
  // Written at the template's size: what the update must produce from a shorter or longer file.
  const Bytes expected = RunwayFixture::DexBytes(runways);
  for (const int oldSize : {kSize - 5, kSize + 6}) {
    SCOPED_TRACE(oldSize);
    const std::string dex = fixture.WriteDex(runways, "RUNWAY.DBD", oldSize);
    const DivertedMessages captured;
    HeardChanges heard;
    EXPECT_TRUE(UpdateOnDisk(dex, heard));
    ASSERT_TRUE(heard.recordSize.has_value());
    EXPECT_EQ(heard.recordSize->from, oldSize);
    EXPECT_EQ(heard.recordSize->to, kSize);
    EXPECT_EQ(captured.Text(), "Modified record size of " + dex + " from " + std::to_string(oldSize) +
                                   " to " + std::to_string(kSize) + " bytes\n");
    const Bytes got = ReadFileBytes(dex);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(ReadU32(got, 32), static_cast<std::uint32_t>(kSize));
    if (oldSize < kSize) {
      // A shorter record keeps its bytes and gains zero bytes where the fixture wrote fields.
      for (int record = 0; record < 3; ++record) {
        const std::size_t start = 40 + static_cast<std::size_t>(record * kSize);
        for (int i = oldSize; i < kSize; ++i)
          EXPECT_EQ(got[start + static_cast<std::size_t>(i)], std::byte{0});
      }
    } else {
      EXPECT_EQ(got, expected);
    }
  }
}

TEST(RecordSizeUpdateTest, LeavesAgreeingFilesAlone) {
  const RunwayFixture fixture({});
  const std::string dex = fixture.WriteDex({{"K1", "KJFK", "04L"}});
  const Bytes before = ReadFileBytes(dex);
  const DivertedMessages captured;
  HeardChanges heard;
  EXPECT_FALSE(UpdateOnDisk(dex, heard));
  EXPECT_FALSE(heard.recordSize.has_value());
  EXPECT_EQ(captured.Text(), "");
  EXPECT_EQ(ReadFileBytes(dex), before);
}

TEST(RecordSizeUpdateTest, RefusesToResizeADatabaseFile) {
  const RunwayFixture fixture({});
  ByteBuilder file;
  file.Text("RUNWAY.DBD", 12).I32(0).I32(1).I32(kSize - 1).Zeros(32).Zeros(kSize - 1);
  const std::string path = fixture.Box().Write("sim/DATABASE/RUNWAY.DBD", file.Get());
  HeardChanges heard;
  EXPECT_EQ(RaisedCode([&] { UpdateOnDisk(path, heard); }), 0x20004u);
  EXPECT_EQ(ReadFileBytes(path), file.Get());
}

}  // namespace
