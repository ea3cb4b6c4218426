#include <gtest/gtest.h>

#include "common/MessageSink.h"
#include "tests/support/CapturedMessages.h"

namespace {

TEST(MessageSinkTest, LongLinesAreCutTo1023Characters) {
  const CapturedMessages captured;
  const std::string line(2000, 'x');
  MessageSink::Instance().Print("%s\n", line.c_str());
  EXPECT_EQ(captured.Text(), std::string(1023, 'x'));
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
