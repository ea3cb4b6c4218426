#include "app/ListFile.h"

#include <string_view>

#include "PodLib/FileImage.h"
#include "common/Raise.h"
#include "platform/FileNameText.h"

namespace {

// A NUL ends a line too: a name with a NUL inside would name another file than it shows.
constexpr std::string_view kLineSeparators("\r\n\f\0", 4);
constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
// What editors put at the start of a text to say how it is encoded: Notepad's UTF-8, and
// UTF-16 (PowerShell's ">" among others) in either byte order.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kWhiteSpace);
  return text.substr(first, last - first + 1);
}

// Appends the names of `text`, one per line, to `list`.
void AppendNames(std::string_view text, std::vector<std::string>& list) {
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

// Returns the UTF-16 code units of `bytes` (after the byte-order mark), in either byte order;
// a last odd byte is no unit.
std::u16string Utf16Units(std::string_view bytes, bool bigEndian) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    units[i] = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
  }
  return units;
}

}  // namespace

void ReadListFile(const std::string& name, std::vector<std::string>& list, platform::Platform& os) {
  FileImage image(os);
  image.Open(name);
  const std::string_view text(reinterpret_cast<const char*>(image.Data()), image.Length());
  const bool littleEndian = text.starts_with(kUtf16LittleEndianMark);
  if (littleEndian || text.starts_with(kUtf16BigEndianMark)) {
    std::string names;
    if (const platform::Status status =
            platform::NarrowFileNameText(Utf16Units(text.substr(2), !littleEndian), names);
        status != platform::kOk)
      RAISE(status, "Unable to read %s: a name holds a character that the system's code page lacks", name.c_str());
    AppendNames(names, list);
    return;
  }
  AppendNames(text.starts_with(kUtf8Mark) ? text.substr(kUtf8Mark.size()) : text, list);
}
