#pragma once

#include <string>

#include "common/MessageSink.h"

// Collects everything printed through the MessageSink while it lives, then restores the sink.
class CapturedMessages {
 public:
  CapturedMessages();
  ~CapturedMessages();
  CapturedMessages(const CapturedMessages&) = delete;
  CapturedMessages& operator=(const CapturedMessages&) = delete;

  const std::string& Text() const { return text_; }

 private:
  static void Append(void* userData, const char* text);
  MessageSink::Callback savedCallback_;
  void* savedUserData_;
  std::string text_;
};
