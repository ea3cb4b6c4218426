#pragma once

#include "common/ErrorCodes.h"
#include "common/FormatText.h"
#include "common/LocatedException.h"

// Raises a LocatedException with `code` and a printf-style message, naming this source file
// and line. The build maps __FILE__ to a path relative to the repository.
#define RAISE(code, ...) \
  throw ::LocatedException(__FILE__, __LINE__, static_cast<std::uint32_t>(code), ::FormatText(__VA_ARGS__))
