#include "common/MessageSink.h"

#include <cassert>
#include <cstdarg>
#include <cstddef>
#include <string>
#include <utility>

#include "platform/StandardOutput.h"

namespace {

// Large enough that a world-sized merge makes a few hundred writes, small enough that the
// lines of one step never wait long.
constexpr std::size_t kBlockSize = std::size_t{64} << 10;

// This thread's Holding's text; null while none lives.
thread_local std::string* heldText = nullptr;

}  // namespace

MessageSink::Holding::Holding(std::string& held) {
  assert(heldText == nullptr);
  heldText = &held;
}

MessageSink::Holding::~Holding() { heldText = nullptr; }

MessageSink& MessageSink::Instance() {
  static MessageSink sink;
  return sink;
}

MessageSink::~MessageSink() {
  WritePending();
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
    Deliver(buffer);
    return;
  }
  std::string text(static_cast<std::size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  Deliver(text.c_str());
}

void MessageSink::Release(const std::string& held) {
  if (!held.empty()) Deliver(held.c_str());
}

void MessageSink::Deliver(const char* text) {
  if (heldText != nullptr) {
    *heldText += text;
  } else {
    callback(userData, text);
  }
}

platform::Status MessageSink::Flush() {
  if (heldText != nullptr) return platform::kOk;
  MessageSink& sink = Instance();
  sink.WritePending();
  return std::exchange(sink.failure_, platform::kOk);
}

void MessageSink::WriteToStream(void* userData, const char* text) {
  auto* sink = static_cast<MessageSink*>(userData);
  if (text == nullptr || sink->stream == nullptr) return;
  sink->pending_ += text;
  if (sink->pending_.size() >= kBlockSize) sink->WritePending();
}

void MessageSink::WritePending() {
  if (stream == stdout) {
    // Past the C library, which sends each line to a console on its own.
    const platform::Status status = platform::WriteStandardOutputText(pending_);
    if (failure_ == platform::kOk) failure_ = status;
  } else if (stream != nullptr) {
    std::fwrite(pending_.data(), 1, pending_.size(), stream);
    std::fflush(stream);
  }
  pending_.clear();
}
