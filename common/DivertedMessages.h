#pragma once

#include <string>

#include "common/MessageSink.h"

// Takes what is printed through the MessageSink while it lives, in place of the sink's stream,
// then gives the sink back. A command that runs pipeline steps for a report of its own drops
// their progress lines; a test keeps them, to read.
class DivertedMessages {
 public:
  enum class Kept { kText, kNothing };

  explicit DivertedMessages(Kept kept = Kept::kText);
  ~DivertedMessages();
  DivertedMessages(const DivertedMessages&) = delete;
  DivertedMessages& operator=(const DivertedMessages&) = delete;

  // What was printed, when kept.
  const std::string& Text() const { return text_; }

 private:
  static void Append(void* userData, const char* text);

  MessageSink::Callback savedCallback_;
  void* savedUserData_;
  std::string text_;
};
