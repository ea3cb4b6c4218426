/*
 * Groups a number's digits for display, and reads an unsigned number strictly, refusing signs,
 * spaces and commas.
 */
#include "dbtool/text/NumberText.h"

#include <algorithm>
#include <charconv>

std::string WithThousands(std::int64_t value) {
  const std::string digits = std::to_string(value);
  const std::size_t sign = value < 0 ? 1 : 0;
  std::string text = digits.substr(0, sign);
  for (std::size_t i = sign; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: 1204 gets one before the 2. The
    // first test keeps 123 from becoming ,123.
    if (i > sign && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::optional<std::uint32_t> ReadWholeNumber(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
