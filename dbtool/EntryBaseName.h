#pragma once

#include <string_view>

// Returns the part of an archive entry's name after its last '\' or '/'.
std::string_view EntryBaseName(std::string_view name);
// Tells whether `baseName` names a file directly inside a directory and nowhere else: it is
// not empty, "." or "..", and holds no ':' (a drive such as C:, or a stream on Windows).
bool IsPlainBaseName(std::string_view baseName);
