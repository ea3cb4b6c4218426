#pragma once

#include <cstdio>

// The one channel for progress lines and the error report. Tests replace the callback to
// capture what the program prints.
class MessageSink {
 public:
  using Callback = void (*)(void* userData, const char* text);

  // Returns the process-wide sink, writing to standard output until changed.
  static MessageSink& Instance();

  // Formats the arguments, at any length, and hands the text to the callback. Raises nothing
  // but std::bad_alloc, when a text longer than a kilobyte finds no memory.
#if defined(__GNUC__)
  __attribute__((format(printf, 2, 3)))
#endif
  void
  Print(const char* format, ...);

  // The default callback: writes `text` unchanged to the stream of the sink `userData`.
  static void WriteToStream(void* userData, const char* text);

  Callback callback = &MessageSink::WriteToStream;
  void* userData = this;
  std::FILE* stream = stdout;

  MessageSink(const MessageSink&) = delete;
  MessageSink& operator=(const MessageSink&) = delete;

 private:
  MessageSink() = default;
  ~MessageSink();
};
