#pragma once

#include <string>

#include "common/LocatedException.h"

// Runs `action` and returns what it returns. When it raises an error whose message does not
// name `path` ("Invalid signature (not a POD?)"), raises the error again with "<path>: " in
// front of its message, keeping its code and the place that raised it: a command that refuses
// a file it was given always says which.
template <class Action>
auto NamingFile(const std::string& path, Action action) -> decltype(action()) {
  try {
    return action();
  } catch (const LocatedException& error) {
    if (error.Message().find(path) != std::string::npos) throw;
    throw LocatedException(error.File(), error.Line(), error.Code(), path + ": " + error.Message());
  }
}
