/*
 * Both functions return views into the caller's text, which must outlive them; nothing is copied.
 */
#include "common/FileName.h"

std::string_view BaseName(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string_view Stem(std::string_view fileName) { return fileName.substr(0, fileName.find('.')); }
