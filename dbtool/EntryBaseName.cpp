/*
 * Reduces an entry's name to its last part, which is empty after a trailing separator and then
 * refused by IsPlainBaseName.
 */
#include "dbtool/EntryBaseName.h"

std::string_view EntryBaseName(std::string_view name) {
  const std::size_t separator = name.find_last_of("\\/");
  return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

bool IsPlainBaseName(std::string_view baseName) {
  return !baseName.empty() && baseName != "." && baseName != ".." &&
         baseName.find(':') == std::string_view::npos;
}
