/*
 * Encodes UTF-16 as UTF-8 one character at a time, joining each surrogate pair before choosing a
 * length of one to four bytes.
 */
#include "platform/FileNameText.h"

namespace platform {

Status NarrowFileNameText(std::u16string_view text, std::string& narrow) {
  narrow.clear();
  for (std::size_t at = 0; at < text.size(); ++at) {
    char32_t character = text[at];
    if (character >= 0xD800 && character < 0xE000) {
      // The bound is tested before the next unit is read, so a high half ending the text fails, as
      // does a leading low half.
      const bool paired = character < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] < 0xE000;
      if (!paired) return kErrorNoUnicodeTranslation;
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; ++at consumes the low half.
      character = 0x10000 + ((character - 0xD800) << 10) + (text[++at] - 0xDC00);
    }
    if (character < 0x80) {
      narrow += static_cast<char>(character);
    } else if (character < 0x800) {
      // 0xE9 becomes C3 A9.
      narrow += static_cast<char>(0xC0 | character >> 6);
      narrow += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
      narrow += static_cast<char>(0xE0 | character >> 12);
      narrow += static_cast<char>(0x80 | (character >> 6 & 0x3F));
      narrow += static_cast<char>(0x80 | (character & 0x3F));
    } else {
      narrow += static_cast<char>(0xF0 | character >> 18);
      narrow += static_cast<char>(0x80 | (character >> 12 & 0x3F));
      narrow += static_cast<char>(0x80 | (character >> 6 & 0x3F));
      narrow += static_cast<char>(0x80 | (character & 0x3F));
    }
  }
  return kOk;
}

}  // namespace platform
