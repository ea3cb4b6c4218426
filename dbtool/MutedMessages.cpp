/*
 * Swaps the shared sink's callback for one that does nothing; nested instances must end in reverse
 * order to restore it.
 */
#include "dbtool/MutedMessages.h"

MutedMessages::MutedMessages()
    : savedCallback_(MessageSink::Instance().callback), savedUserData_(MessageSink::Instance().userData) {
  MessageSink::Instance().callback = [](void*, const char*) {};
}

MutedMessages::~MutedMessages() {
  MessageSink::Instance().callback = savedCallback_;
  MessageSink::Instance().userData = savedUserData_;
}
