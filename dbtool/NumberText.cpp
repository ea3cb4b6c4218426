/*
 * Groups the decimal digits from the right, leaving a minus sign outside the count.
 */
#include "dbtool/NumberText.h"

std::string WithThousands(std::int64_t value) {
  const std::string digits = std::to_string(value);
  const std::size_t sign = value < 0 ? 1 : 0;
  std::string text = digits.substr(0, sign);
  for (std::size_t i = sign; i < digits.size(); ++i) {
    // For 1204 the comma goes in before the 2, where three digits remain.
    if (i > sign && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}
