/*
 * Redirects the message sink to an object that gathers the text, and puts the earlier callback
 * back when that object goes.
 */
#include "tests/support/CapturedMessages.h"

CapturedMessages::CapturedMessages()
    : savedCallback_(MessageSink::Instance().callback), savedUserData_(MessageSink::Instance().userData) {
  MessageSink::Instance().callback = &CapturedMessages::Append;
  MessageSink::Instance().userData = this;
}

// Nested captures must end in reverse order.
CapturedMessages::~CapturedMessages() {
  MessageSink::Instance().callback = savedCallback_;
  MessageSink::Instance().userData = savedUserData_;
}

void CapturedMessages::Append(void* userData, const char* text) {
  if (text != nullptr) static_cast<CapturedMessages*>(userData)->text_ += text;
}
