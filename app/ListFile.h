#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

// Appends the DEX names of list file `name` to `list`: one name per line, trimmed, empty lines
// skipped. Every line is a name, so list files neither nest nor carry switches. The names are
// in the system's own 8-bit encoding, after a UTF-8 byte-order mark if there is one; a file
// that begins with a UTF-16 byte-order mark (either byte order) is UTF-16, converted into that
// encoding. Raises when the file cannot be mapped (a missing or an empty file), and with
// kErrorNoUnicodeTranslation when a UTF-16 name holds a character that encoding lacks.
void ReadListFile(const std::string& name, std::vector<std::string>& list,
                  platform::Platform& os = platform::Default());
