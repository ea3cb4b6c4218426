#pragma once

#include <string_view>

// Tells whether `baseName` names a file directly inside a directory and nowhere else: it is
// not empty, "." or "..", and holds no ':' (a drive such as C:, or a stream on Windows).
bool IsPlainBaseName(std::string_view baseName);
