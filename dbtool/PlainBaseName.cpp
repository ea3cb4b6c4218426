/*
 * Judges the text alone, without looking at the disk.
 */
#include "dbtool/PlainBaseName.h"

bool IsPlainBaseName(std::string_view baseName) {
  return !baseName.empty() && baseName != "." && baseName != ".." &&
         baseName.find(':') == std::string_view::npos;
}
