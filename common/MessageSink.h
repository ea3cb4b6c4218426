#pragma once

#include <cstdio>
#include <string>

#include "common/FormatText.h"
#include "platform/Platform.h"

// The one channel for progress lines and the error report. Tests replace the callback to
// capture what the program prints.
//
// The default callback gathers the text and hands it on in large blocks: a console, a real
// one and even more Wine's, takes about as long for one write as for many lines, and a merge
// into a world-sized database prints tens of thousands of lines. So what is printed reaches
// the stream only when a block is full or at Flush(), which must come before anything else
// shows itself to the user: a pause, a question, a line on another stream, a wait, the end.
class MessageSink {
 public:
  using Callback = void (*)(void* userData, const char* text);

  // Returns the process-wide sink, writing to standard output until changed.
  static MessageSink& Instance();

  // Formats the arguments, at any length, and hands the text to the callback. Raises nothing
  // but std::bad_alloc, when a text longer than a kilobyte finds no memory.
  PRINTF_STYLE(2, 3) void Print(const char* format, ...);

  // Writes what the process-wide sink holds back to its stream, and flushes the stream. Never
  // raises. Returns the system's code of the first write to standard output that failed since
  // the last Flush, kOk when none did: progress lines may ignore it, as console output is
  // ignored, but a program whose output is a document must not report success without it.
  static platform::Status Flush();

  // The default callback: adds `text` to what the sink `userData` holds back for its stream,
  // and writes the whole block once it is large.
  static void WriteToStream(void* userData, const char* text);

  // While one lives, what its thread prints goes to `held` instead of the callback, and Flush on
  // that thread writes nothing: the lines of a merge made ahead of its turn wait for it there.
  // Not nested.
  class Holding {
   public:
    explicit Holding(std::string& held);
    ~Holding();
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;
  };
  // Hands text that a Holding kept to the callback, as printed now.
  void Release(const std::string& held);

  Callback callback = &MessageSink::WriteToStream;
  void* userData = this;
  std::FILE* stream = stdout;

  MessageSink(const MessageSink&) = delete;
  MessageSink& operator=(const MessageSink&) = delete;

 private:
  MessageSink() = default;
  ~MessageSink();

  // Hands `text` to the callback, or to this thread's Holding.
  void Deliver(const char* text);
  // Writes `pending_` to the stream and empties it.
  void WritePending();

  std::string pending_;                       // printed, not yet written to the stream
  platform::Status failure_ = platform::kOk;  // the first failed write since the last Flush
};
