#include "common/MessageSink.h"

#include <cstdarg>
#include <string>

MessageSink& MessageSink::Instance() {
  static MessageSink sink;
  return sink;
}

MessageSink::~MessageSink() {
  if (stream != nullptr && stream != stdout) std::fclose(stream);
}

void MessageSink::Print(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  va_copy(again, arguments);
  // Nearly every line fits here, without an allocation per progress line; a longer one (a long
  // path, a report quoting a long cell) is formatted once more at its length, so that no text
  // loses its end, such as a report's "Error code" line.
  char buffer[1024];
  const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  if (length < static_cast<int>(sizeof buffer)) {
    va_end(again);
    buffer[sizeof buffer - 1] = '\0';
    callback(userData, buffer);
    return;
  }
  std::string text(static_cast<std::size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  callback(userData, text.c_str());
}

void MessageSink::WriteToStream(void* userData, const char* text) {
  auto* sink = static_cast<MessageSink*>(userData);
  if (text == nullptr || sink->stream == nullptr) return;
  // No flush per line: a terminal is line-buffered anyway, and a merge into a world-sized
  // database prints tens of thousands of lines that a file or pipe takes in large writes.
  std::fputs(text, sink->stream);
}
