#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "common/MessageSink.h"
#include "common/DivertedMessages.h"

namespace {

TEST(MessageSinkTest, TextsOfAnyLengthArriveWhole) {
  for (const std::size_t length : {0, 1, 1022, 1023, 1024, 70'000}) {
    SCOPED_TRACE(length);
    const DivertedMessages captured;
    const std::string line(length, 'x');
    MessageSink::Instance().Print("%s|%d\n", line.c_str(), 42);
    EXPECT_EQ(captured.Text(), line + "|42\n");
  }
}

// Returns what `file` holds, from its start.
std::string Contents(std::FILE* file) {
  // Empties only the C library's buffer, so text still missing afterwards is held by the sink.
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, count);
  // Later writes then append, and the stream may switch from reading to writing.
  std::fseek(file, 0, SEEK_END);
  return text;
}

TEST(MessageSinkTest, WriteToStreamHoldsTheTextBackUntilABlockIsFullOrItIsFlushed) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  MessageSink& sink = MessageSink::Instance();
  std::FILE* saved = sink.stream;
  sink.stream = file;
  MessageSink::WriteToStream(&sink, "Building AIRPORT\n");
  // A null text must add nothing: the flushed file holds just the first line.
  MessageSink::WriteToStream(&sink, nullptr);
  const std::string beforeFlush = Contents(file);
  MessageSink::Flush();
  const std::string afterFlush = Contents(file);

  // A merge's thousands of lines go out in blocks, whole lines in their order, without a flush.
  std::string lines;
  for (int i = 0; lines.size() < 200'000; ++i) {
    const std::string line = "Adding record K" + std::to_string(i) + "\n";
    MessageSink::WriteToStream(&sink, line.c_str());
    lines += line;
  }
  const std::string unflushed = Contents(file);
  MessageSink::Flush();
  const std::string all = Contents(file);
  // Restored before the close, so the shared sink isn't left with a closed file.
  sink.stream = saved;
  std::fclose(file);

  EXPECT_EQ(beforeFlush, "");
  EXPECT_EQ(afterFlush, "Building AIRPORT\n");
  EXPECT_GT(unflushed.size(), afterFlush.size() + 100'000);
  // Strictly less: the last, partly filled block must still be waiting.
  EXPECT_LT(unflushed.size(), afterFlush.size() + lines.size());
  EXPECT_EQ(all, afterFlush + lines);
}

TEST(MessageSinkTest, HeldLinesWaitForReleaseWhileTheOtherThreadsPrintAsEver) {
  const DivertedMessages captured;
  MessageSink& sink = MessageSink::Instance();
  std::string held;
  std::thread ahead([&] {
    const MessageSink::Holding hold(held);
    sink.Print("Adding to database %s\n", "DATABASE\\NAVAID.DBD");
    MessageSink::Flush();  // writes nothing from a holding thread
    sink.Print("Adding record %s\n", std::string(2000, 'K').c_str());
  });
  ahead.join();
  sink.Print("Database merge successful!\n");
  EXPECT_EQ(captured.Text(), "Database merge successful!\n");
  sink.Release(held);
  EXPECT_EQ(captured.Text(), "Database merge successful!\nAdding to database DATABASE\\NAVAID.DBD\nAdding record " +
                                 std::string(2000, 'K') + "\n");
}

}  // namespace
