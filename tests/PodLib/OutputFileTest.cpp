#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "PodLib/OutputFile.h"
#include "common/Raise.h"
#include "platform/Platform.h"
#include "tests/support/FaultyPlatform.h"
#include "tests/support/Raised.h"
#include "tests/support/TempDir.h"

namespace {

// Writes "new " + "content" in two writes and commits, as every user of OutputFile does.
void WriteNewContent(platform::Platform& os, const std::string& target) {
  OutputFile output(os);
  if (const platform::Status status = output.Create(target); status != platform::kOk)
    RAISE(status, "Unable to open %s", target.c_str());
  output.Write(ToBytes("new "));
  output.Write(ToBytes("content"));
  output.Commit();
}

TEST(OutputFileTest, CommitReplacesTheTargetAndLeavesNoTemporary) {
  const TempDir dir;
  const std::string target = dir.Write("TARGET.DBD", "old content");
  FaultyPlatform os;
  WriteNewContent(os, target);
  EXPECT_EQ(ReadFileBytes(target), ToBytes("new content"));
  // On stable storage and closed before the move makes it visible under the target's name,
  // and the move itself on stable storage before Commit returns.
  using Operation = FaultyPlatform::Operation;
  EXPECT_EQ(os.Log(), (std::vector<Operation>{FaultyPlatform::kCreate, FaultyPlatform::kWrite,
                                              FaultyPlatform::kWrite, FaultyPlatform::kFlush,
                                              FaultyPlatform::kClose, FaultyPlatform::kMoveReplacing,
                                              FaultyPlatform::kFlushDirectory}));
  EXPECT_EQ(EntriesOf(dir.Path()), std::vector<std::string>{"TARGET.DBD"});

  const std::string fresh = dir / "FRESH.DBD";
  WriteNewContent(platform::Default(), fresh);
  EXPECT_EQ(ReadFileBytes(fresh), ToBytes("new content"));
  EXPECT_EQ(EntriesOf(dir.Path()), (std::vector<std::string>{"FRESH.DBD", "TARGET.DBD"}));
}

// Large output is handed to the disk as it is written, every stretch once, in order; which
// calls change the files, and in what order, is as for small output.
TEST(OutputFileTest, WrittenBytesAreHandedToTheDiskEveryChunk) {
  constexpr std::size_t kChunk = OutputFile::kWriteBackChunk;
  // Short writes that add up, one of many chunks and a half, and a short tail.
  const std::vector<std::size_t> sizes = {kChunk / 2, kChunk / 3, 2 * kChunk + kChunk / 2, 1000};
  Bytes content;
  for (std::size_t i = 0; i < 4 * kChunk; ++i) content.push_back(static_cast<std::byte>(i * 7 + i / 4093));
  const TempDir dir;
  const std::string target = dir.Write("TARGET.DBD", "old content");
  FaultyPlatform os;
  std::size_t written = 0;
  {
    OutputFile output(os);
    ASSERT_EQ(output.Create(target), platform::kOk);
    for (const std::size_t size : sizes) {
      output.Write(std::span(content).subspan(written, size));
      written += size;
    }
    output.Commit();
  }
  content.resize(written);
  EXPECT_EQ(ReadFileBytes(target), content);

  // One file, stretches back to back from the start, each at least a chunk, and less than a
  // chunk left for the flush.
  const std::vector<FaultyPlatform::WriteBack>& writeBacks = os.WriteBacks();
  ASSERT_FALSE(writeBacks.empty());
  std::uint64_t started = 0;
  for (const FaultyPlatform::WriteBack& writeBack : writeBacks) {
    EXPECT_EQ(writeBack.file, writeBacks.front().file);
    EXPECT_EQ(writeBack.offset, started);
    EXPECT_GE(writeBack.length, kChunk);
    started += writeBack.length;
  }
  EXPECT_LE(started, written);
  EXPECT_GT(started + kChunk, written);
  const std::vector<FaultyPlatform::Operation> log = os.Log();
  EXPECT_EQ(log.front(), FaultyPlatform::kCreate);
  EXPECT_EQ(std::vector(log.end() - 4, log.end()),
            (std::vector<FaultyPlatform::Operation>{FaultyPlatform::kFlush, FaultyPlatform::kClose,
                                                    FaultyPlatform::kMoveReplacing,
                                                    FaultyPlatform::kFlushDirectory}));
  EXPECT_EQ(std::count(log.begin(), log.end(), FaultyPlatform::kWrite), static_cast<std::ptrdiff_t>(log.size() - 5));
}

TEST(OutputFileTest, WithoutCommitTheTargetStaysAsItWas) {
  const TempDir dir;
  const std::string target = dir.Write("TARGET.DBD", "old content");
  {
    OutputFile output;
    ASSERT_EQ(output.Create(target), platform::kOk);
    output.Write(ToBytes("half of it"));
    EXPECT_EQ(EntriesOf(dir.Path()).size(), 2u);  // the temporary stands beside the target meanwhile
  }
  EXPECT_EQ(ReadFileBytes(target), ToBytes("old content"));
  EXPECT_EQ(EntriesOf(dir.Path()), std::vector<std::string>{"TARGET.DBD"});

  {
    OutputFile output;
    ASSERT_EQ(output.Create(dir / "NEVER.DBD"), platform::kOk);
  }
  EXPECT_EQ(EntriesOf(dir.Path()), std::vector<std::string>{"TARGET.DBD"});
}

// The temporary is a new file under the lowest number that names nothing: a file there, the
// user's or another output's, is never opened, truncated or moved.
TEST(OutputFileTest, TheTemporaryTakesANameThatNothingBears) {
  const TempDir dir;
  const std::string target = dir.Write("TARGET.DBD", "old content");
  dir.Write("TARGET.DBD.NEW", "the user's");
  dir.Write("target.dbd.1.new", "another output's");
  {
    OutputFile output;
    ASSERT_EQ(output.Create(target), platform::kOk);
    output.Write(ToBytes("new content"));
    EXPECT_EQ(EntriesOf(dir.Path()), (std::vector<std::string>{"TARGET.DBD", "TARGET.DBD.2.NEW",
                                                               "TARGET.DBD.NEW", "target.dbd.1.new"}));
    output.Commit();
  }
  EXPECT_EQ(ReadFileBytes(target), ToBytes("new content"));
  EXPECT_EQ(ReadFileText(dir.Path() / "TARGET.DBD.NEW"), "the user's");
  EXPECT_EQ(ReadFileText(dir.Path() / "target.dbd.1.new"), "another output's");

  // Every number taken: the name is refused as taken, and nothing changes.
  for (int number = 2; number <= 100; ++number)
    dir.Write("TARGET.DBD." + std::to_string(number) + ".NEW", "");
  const std::vector<std::string> before = EntriesOf(dir.Path());
  OutputFile output;
  EXPECT_EQ(output.Create(target), platform::kErrorAlreadyExists);
  EXPECT_EQ(EntriesOf(dir.Path()), before);
}

// With Leftovers::kRemove the temporaries of the target go first, in any letter case, and
// nothing else: not the target's other files, nor another target's temporaries.
TEST(OutputFileTest, LeftoversOfTheTargetAreRemovedWhenAsked) {
  const std::vector<std::string> leftovers = {"TARGET.DBD.1.NEW", "target.dbd.23.new", "TARGET.DBD.100.NEW"};
  const std::vector<std::string> others = {"TARGET.DBD.NEW",  "TARGET.DBD.01.NEW", "TARGET.DBD.1.NEW.X",
                                           "TARGET.DBD..NEW", "TARGET.DBD.X.NEW",  "TARGET.DBD.-1.NEW",
                                           "OTHER.DBD.1.NEW", "TARGET.DB.1.NEW",   "XTARGET.DBD.1.NEW"};
  for (const Leftovers leftoverRule : {Leftovers::kKeep, Leftovers::kRemove}) {
    const bool removes = leftoverRule == Leftovers::kRemove;
    SCOPED_TRACE(removes ? "remove" : "keep");
    const TempDir dir;
    const std::string target = dir.Write("TARGET.DBD", "old content");
    for (const std::string& name : leftovers) dir.Write(name, "left over");
    for (const std::string& name : others) dir.Write(name, "the user's");
    OutputFile output;
    ASSERT_EQ(output.Create(target, leftoverRule), platform::kOk);
    output.Write(ToBytes("new content"));
    output.Commit();
    EXPECT_EQ(ReadFileBytes(target), ToBytes("new content"));
    std::vector<std::string> expected = others;
    expected.push_back("TARGET.DBD");
    if (!removes) expected.insert(expected.end(), leftovers.begin(), leftovers.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(EntriesOf(dir.Path()), expected);
  }
}

// A failed listing or removal of leftovers is the create's failure: nothing is written.
TEST(OutputFileTest, AFailureToRemoveLeftoversFailsTheCreate) {
  for (const unsigned operation : {FaultyPlatform::kList, FaultyPlatform::kRemove}) {
    SCOPED_TRACE(operation);
    const TempDir dir;
    const std::string target = dir.Write("TARGET.DBD", "old content");
    dir.Write("TARGET.DBD.1.NEW", "left over");
    FaultyPlatform os;
    os.FailAt(1, platform::kErrorAccessDenied, false, operation);
    OutputFile output(os);
    EXPECT_EQ(output.Create(target, Leftovers::kRemove), platform::kErrorAccessDenied);
    EXPECT_EQ(EntriesOf(dir.Path()), (std::vector<std::string>{"TARGET.DBD", "TARGET.DBD.1.NEW"}));
  }
}

TEST(OutputFileTest, CreateReturnsTheSystemCodeAndMakesNothing) {
  const TempDir dir;
  OutputFile output;
  EXPECT_EQ(output.Create(dir / "NO/SUCH/DIR.DBD"), platform::kErrorPathNotFound);
  EXPECT_TRUE(EntriesOf(dir.Path()).empty());
}

TEST(OutputFileTest, FailuresNameTheTargetWithTheSystemCode) {
  const TempDir dir;
  const std::string target = dir.Write("TARGET.DBD", "old content");
  for (const unsigned operation : {FaultyPlatform::kWrite, FaultyPlatform::kFlush, FaultyPlatform::kClose,
                                   FaultyPlatform::kMoveReplacing}) {
    SCOPED_TRACE(operation);
    FaultyPlatform os;
    os.FailAt(1, platform::kErrorDiskFull, false, operation);
    EXPECT_EQ(RaisedCode([&] { WriteNewContent(os, target); }), platform::kErrorDiskFull);
    os.FailAt(1, platform::kErrorDiskFull, false, operation);
    EXPECT_EQ(RaisedMessage([&] { WriteNewContent(os, target); }), "Unable to write to " + target);
    EXPECT_EQ(ReadFileBytes(target), ToBytes("old content"));
    EXPECT_EQ(EntriesOf(dir.Path()), std::vector<std::string>{"TARGET.DBD"});
  }
}

// Fails each platform call in turn, once and from then on: the target is the old file or the
// whole new one, and a fault that cleanup survives leaves no temporary.
TEST(OutputFileTest, AnyFailedCallLeavesTheOldTarget) {
  for (const bool persistent : {false, true}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(testing::Message() << "call " << n << (persistent ? " onwards" : " only"));
      const TempDir dir;
      const std::string target = dir.Write("TARGET.DBD", "old content");
      FaultyPlatform os;
      os.FailAt(n, platform::kErrorIoDevice, persistent);
      const std::uint32_t code = RaisedCode([&] { WriteNewContent(os, target); });
      if (!os.Fired()) {
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(ReadFileBytes(target), ToBytes("new content"));
        break;
      }
      EXPECT_EQ(code, platform::kErrorIoDevice);
      // Only the last call, the directory flush, comes after the move.
      const bool moved = os.FirstFailed() == FaultyPlatform::kFlushDirectory;
      EXPECT_EQ(ReadFileBytes(target), ToBytes(moved ? "new content" : "old content"));
      if (!persistent) {
        EXPECT_EQ(EntriesOf(dir.Path()), std::vector<std::string>{"TARGET.DBD"});
      }
      ASSERT_LT(n, 50);
    }
  }
}

}  // namespace
