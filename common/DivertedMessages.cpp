/*
 * Swaps the sink's callback and user data for its own and restores them on destruction, so nested
 * diversions must end in reverse order.
 */
#include "common/DivertedMessages.h"

DivertedMessages::DivertedMessages(Kept kept)
    : savedCallback_(MessageSink::Instance().callback), savedUserData_(MessageSink::Instance().userData) {
  MessageSink::Instance().callback = kept == Kept::kText ? &DivertedMessages::Append : [](void*, const char*) {};
  // Append casts this address back, so it must stay valid.
  MessageSink::Instance().userData = this;
}

DivertedMessages::~DivertedMessages() {
  MessageSink::Instance().callback = savedCallback_;
  MessageSink::Instance().userData = savedUserData_;
}

void DivertedMessages::Append(void* userData, const char* text) {
  if (text != nullptr) static_cast<DivertedMessages*>(userData)->text_ += text;
}
