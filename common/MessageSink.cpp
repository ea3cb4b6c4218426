#include "common/MessageSink.h"

#include <cstdarg>

MessageSink& MessageSink::Instance() {
  static MessageSink sink;
  return sink;
}

MessageSink::~MessageSink() {
  if (stream != nullptr && stream != stdout) std::fclose(stream);
}

void MessageSink::Print(const char* format, ...) {
  char buffer[1024];
  std::va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  buffer[sizeof buffer - 1] = '\0';
  callback(userData, buffer);
}

void MessageSink::WriteToStream(void* userData, const char* text) {
  auto* sink = static_cast<MessageSink*>(userData);
  if (text == nullptr || sink->stream == nullptr) return;
  // No flush per line: a terminal is line-buffered anyway, and a merge into a world-sized
  // database prints tens of thousands of lines that a file or pipe takes in large writes.
  std::fputs(text, sink->stream);
}
