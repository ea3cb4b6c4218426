/*
 * Exercises the installation lock against a temporary simulator directory, checking who is let in,
 * who is named as holder, and what is printed or raised when no lock can be had. The fixture
 * points the process-wide simulator directory at its own folder before each test, and the locks
 * then concern KALVORETH\LOCK below it. Lock calls go through one FaultyPlatform per test, which
 * can make them fail. Holder, waiter and reader all live in this one process, so the process ID
 * expected in messages is the test's own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "MergeLib/InstallationLock.h"
#include "PodLib/SimulatorDirectory.h"
#include "tests/support/FaultyPlatform.h"
#include "tests/support/Raised.h"
#include "tests/support/TempDir.h"

namespace {

using platform::LockKind;

class InstallationLockTest : public testing::Test {
 protected:
  void SetUp() override { FindSimulatorDirectory(simulator_.Path().string().c_str()); }
  // What a status-like reader finds: the holder while a run changes the installation.
  std::optional<LockHolder> Changing() {
    std::optional<LockHolder> changing;
    // Fills `changing` when a writer is at work. Exactly one of the two outcomes must hold: a held
    // shared lock, or a reported holder. The reader's lock ends with this call, so it cannot get
    // in the way of a later Take.
    const InstallationLock reader = InstallationLock::TakeSharedUnlessChanging("reader", os_, changing);
    EXPECT_EQ(reader.Held(), !changing.has_value());
    return changing;
  }

  TempDir simulator_;
  FaultyPlatform os_;
};

TEST_F(InstallationLockTest, AWriterIsNamedToReadersUntilItLetsGo) {
  {
    const InstallationLock writer = InstallationLock::Take(LockKind::kExclusive, "kalvoreth", os_);
    ASSERT_TRUE(writer.Held());
    const std::optional<LockHolder> changing = Changing();
    ASSERT_TRUE(changing.has_value());
    EXPECT_EQ(changing->processId, os_.ProcessId());
    EXPECT_EQ(changing->program, "kalvoreth");
  }
  // The writer went out of scope with the block above, which is what releases its lock.
  EXPECT_FALSE(Changing().has_value());
  // Readers share: a second one is let in beside the first.
  const InstallationLock reader = InstallationLock::Take(LockKind::kShared, "kalvoreth-db", os_);
  EXPECT_TRUE(reader.Held());
  EXPECT_FALSE(Changing().has_value());
  EXPECT_EQ(ReadFileText(simulator_.Path() / "KALVORETH" / "LOCK"), "") << "only a writer leaves its name";
}

TEST_F(InstallationLockTest, AWriterWaitsForTheHolderAfterSayingWhoItIs) {
  // Kept in an optional so that the other thread can end the lock with reset() while this one is
  // blocked in Take.
  std::optional<InstallationLock> holder = InstallationLock::Take(LockKind::kExclusive, "first", os_);
  testing::internal::CaptureStderr();
  std::thread release([&] {
    // The pause lets the second Take find the lock held. Were the lock released before that,
    // nothing would be printed and the comparison below would fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    holder.reset();
  });
  const InstallationLock waiter = InstallationLock::Take(LockKind::kExclusive, "second", os_);
  release.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Waiting for another run on this installation to finish (process " + std::to_string(os_.ProcessId()) +
                ", first)\n");
  EXPECT_TRUE(waiter.Held());
  EXPECT_EQ(Changing()->program, "second");
}

// KALVORETH stands as a file, so the folder cannot be made, as on read-only media.
TEST_F(InstallationLockTest, WithoutItsFolderAReaderGoesOnAndAWriterFailsAsItsFirstWriteWould) {
  simulator_.Write("KALVORETH", "not a folder");
  const InstallationLock reader = InstallationLock::Take(LockKind::kShared, "kalvoreth-db", os_);
  EXPECT_FALSE(reader.Held());
  // Runs twice below, once for the code and once for the message, so a failed take must leave
  // nothing behind that changes the second result.
  const auto takeForWriting = [&] { InstallationLock::Take(LockKind::kExclusive, "kalvoreth", os_); };
  EXPECT_EQ(RaisedCode(takeForWriting), platform::kErrorAlreadyExists);
  EXPECT_EQ(RaisedMessage(takeForWriting), "Unable to create " + GetSimulatorDirectory() + "KALVORETH\\");
}

TEST_F(InstallationLockTest, AFileSystemWithoutLocksIsNamedAndTheRunGoesOn) {
  os_.FailAt(1, platform::kErrorNotSupported, true, FaultyPlatform::kLock);
  testing::internal::CaptureStderr();
  const InstallationLock writer = InstallationLock::Take(LockKind::kExclusive, "kalvoreth", os_);
  // Even an exclusive Take returns normally here, so callers must ask Held() rather than count on
  // an exception.
  EXPECT_FALSE(writer.Held());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "The file system refuses locks on " + GetSimulatorDirectory() +
                "KALVORETH\\LOCK: going on without the installation lock\n");
}

TEST_F(InstallationLockTest, AFailedLockCallStopsAWriterWithItsCode) {
  os_.FailAt(1, platform::kErrorAccessDenied, false, FaultyPlatform::kLock);
  const auto takeForWriting = [&] { InstallationLock::Take(LockKind::kExclusive, "kalvoreth", os_); };
  // Unlike kErrorNotSupported, this code makes Take raise. The message ends in LOCK, the file
  // itself, while a folder that cannot be made is named with a closing backslash.
  EXPECT_EQ(RaisedMessage(takeForWriting), "Unable to create " + GetSimulatorDirectory() + "KALVORETH\\LOCK");
}

}  // namespace
