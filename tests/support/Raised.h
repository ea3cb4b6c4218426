#pragma once

#include <cstdint>
#include <string>

#include "common/LocatedException.h"

// Returns the code of the LocatedException that `action` raises; 0 when it raises none.
template <class Action>
std::uint32_t RaisedCode(Action action) {
  try {
    action();
  } catch (const LocatedException& error) {
    return error.Code();
  }
  return 0;
}

// Returns the message of the LocatedException that `action` raises; "" when it raises none.
template <class Action>
std::string RaisedMessage(Action action) {
  try {
    action();
  } catch (const LocatedException& error) {
    return error.Message();
  }
  return {};
}
