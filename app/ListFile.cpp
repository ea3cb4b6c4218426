#include "app/ListFile.h"

#include <string_view>

#include "PodLib/FileImage.h"

namespace {

// A NUL ends a line too: a name with a NUL inside would name another file than it shows.
constexpr std::string_view kLineSeparators("\r\n\f\0", 4);
constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kWhiteSpace);
  return text.substr(first, last - first + 1);
}

}  // namespace

void ReadListFile(const std::string& name, std::vector<std::string>& list, platform::Platform& os) {
  FileImage image(os);
  image.Open(name);
  const std::string_view text(reinterpret_cast<const char*>(image.Data()), image.Length());
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t end = text.find_first_of(kLineSeparators, position);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(position, end - position));
    if (!line.empty()) list.emplace_back(line);
    // Every pass consumes at least one byte, so reading ends for any content.
    position = text.find_first_not_of(kLineSeparators, end);
    if (position == std::string_view::npos) break;
  }
}
