#pragma once

#include "common/MessageSink.h"

// Keeps the pipeline's progress lines off the output while it lives, then restores the sink:
// a command that runs pipeline steps for its own report prints only that report.
class MutedMessages {
 public:
  MutedMessages();
  ~MutedMessages();
  MutedMessages(const MutedMessages&) = delete;
  MutedMessages& operator=(const MutedMessages&) = delete;

 private:
  MessageSink::Callback savedCallback_;
  void* savedUserData_;
};
