#include "DbLib/DbtParser.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "common/Raise.h"

namespace {

// Hands out the lines of a template's text. Any run of CR and LF ends a line, so blank lines
// between lines vanish; a NUL ends the line's text, and the rest of that line is dropped.
class LineReader {
 public:
  explicit LineReader(std::span<const std::byte> text)
      : text_(reinterpret_cast<const char*>(text.data()), text.size()) {}

  // Returns false when no line is left.
  bool Next(std::string_view& line) {
    if (position_ >= text_.size()) return false;
    std::size_t end = text_.find_first_of("\r\n", position_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(position_, end - position_);
    line = line.substr(0, line.find('\0'));
    position_ = text_.find_first_not_of("\r\n", end);
    if (position_ == std::string_view::npos) position_ = text_.size();
    return true;
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads a decimal number as atoi does (leading blanks, a sign, digits up to the first other
// character; no digits give 0), held to the int32 range instead of overflowing.
std::int32_t ParseNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = std::min(value * 10 + (text[i] - '0'), kLimit);
  if (negative) value = -value;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// Removes and returns the text up to the next comma (and the comma); all of it when none is left.
std::string_view TakeToken(std::string_view& remaining) {
  const std::size_t comma = remaining.find(',');
  std::string_view token = remaining.substr(0, comma);
  remaining = comma == std::string_view::npos ? std::string_view{} : remaining.substr(comma + 1);
  return token;
}

ZelDbTemplateEntry ParseDefinition(std::string_view remaining) {
  ZelDbTemplateEntry entry;
  entry.name = std::string(TakeToken(remaining).substr(0, 4));
  entry.offset = ParseNumber(TakeToken(remaining));
  entry.width = ParseNumber(TakeToken(remaining));
  const std::string_view type = TakeToken(remaining);
  entry.type = type.empty() ? '\0' : type.front();
  entry.rest = std::string(remaining);  // empty unless a fourth comma was there
  return entry;
}

// The bytes a field's value occupies: its width, but a number is read whole whatever the
// width says.
std::int64_t Extent(const ZelDbTemplateEntry& entry) {
  if (entry.type == 'D') return std::max<std::int64_t>(entry.width, 8);
  if (entry.type == 'I') return std::max<std::int64_t>(entry.width, 4);
  return entry.width;
}

// Refuses definitions that would reach outside a record: every read of a field then stays
// inside the record's bytes.
void Validate(const std::vector<ZelDbTemplateEntry>& entries) {
  if (entries.empty()) return;
  const std::int64_t recordSize = std::int64_t{entries.back().offset} + entries.back().width;
  if (recordSize > std::numeric_limits<std::int32_t>::max()) RAISE(errors::kInvalidFile, "Invalid file");
  for (const ZelDbTemplateEntry& entry : entries) {
    if (entry.offset < 0 || entry.width < 0 || entry.offset + Extent(entry) > recordSize)
      RAISE(errors::kInvalidFile, "Invalid file");
  }
}

}  // namespace

std::vector<ZelDbTemplateEntry> ParseDbtTemplate(std::span<const std::byte> text) {
  LineReader reader(text);
  std::string_view line;
  if (!reader.Next(line)) RAISE(kReadStringFailsCode, "ReadString fails");
  const std::int32_t count = ParseNumber(line);
  if (count == 0) RAISE(errors::kInvalidFile, "Invalid file");
  std::vector<ZelDbTemplateEntry> entries;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!reader.Next(line)) RAISE(kReadStringFailsCode, "ReadString fails");
    entries.push_back(ParseDefinition(line));
  }
  Validate(entries);
  return entries;
}
