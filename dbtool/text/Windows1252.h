#pragma once

#include <string>
#include <string_view>

// The text of the simulator's databases is Windows-1252 on every platform; what kalvoreth-db
// writes for other programs (CSV, JSON) and reads from them (CSV) is UTF-8. Windows-1252 leaves
// five bytes undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D); they stand for the control characters of
// the same number, as Windows maps them, so that every byte goes there and back unchanged.

// Appends `text`, Windows-1252, to `utf8` as UTF-8.
void AppendUtf8(std::string& utf8, std::string_view text);
// Returns `text`, Windows-1252, as UTF-8: `text` itself when it is ASCII, else its conversion
// held in `buffer`, which must outlive the view.
std::string_view Utf8View(std::string_view text, std::string& buffer);

// Converts `utf8` to Windows-1252 into `text`. Returns "" on success, else why it cannot be
// done, naming the first character that Windows-1252 lacks ("U+0141 (Ł) is not in
// Windows-1252") or the first byte that is not UTF-8; `text` then holds what came before it.
std::string ToWindows1252(std::string_view utf8, std::string& text);
