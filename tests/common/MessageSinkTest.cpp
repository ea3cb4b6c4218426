#include <gtest/gtest.h>

#include "common/MessageSink.h"
#include "tests/support/CapturedMessages.h"

namespace {

TEST(MessageSinkTest, TextsOfAnyLengthArriveWhole) {
  for (const std::size_t length : {0, 1, 1022, 1023, 1024, 70'000}) {
    SCOPED_TRACE(length);
    const CapturedMessages captured;
    const std::string line(length, 'x');
    MessageSink::Instance().Print("%s|%d\n", line.c_str(), 42);
    EXPECT_EQ(captured.Text(), line + "|42\n");
  }
}

TEST(MessageSinkTest, WriteToStreamWritesTheTextUnchangedAndSkipsAMissingText) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  MessageSink& sink = MessageSink::Instance();
  std::FILE* saved = sink.stream;
  sink.stream = file;
  MessageSink::WriteToStream(&sink, "Building AIRPORT\n");
  MessageSink::WriteToStream(&sink, nullptr);
  sink.stream = saved;
  std::rewind(file);
  char buffer[64] = {};
  const std::size_t count = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  EXPECT_EQ(std::string(buffer, count), "Building AIRPORT\n");
}

}  // namespace
