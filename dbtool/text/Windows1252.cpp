#include "dbtool/text/Windows1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace {

// The characters of bytes 0x80 to 0x9F; the rest of Windows-1252 is Latin-1, each byte the
// character of its own number.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t CharacterOf(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

void AppendCharacter(std::string& utf8, char32_t character) {
  if (character < 0x80) {
    utf8 += static_cast<char>(character);
  } else if (character < 0x800) {
    utf8 += static_cast<char>(0xC0 | character >> 6);
    utf8 += static_cast<char>(0x80 | (character & 0x3F));
  } else {  // every character of the table lies below U+10000
    utf8 += static_cast<char>(0xE0 | character >> 12);
    utf8 += static_cast<char>(0x80 | (character >> 6 & 0x3F));
    utf8 += static_cast<char>(0x80 | (character & 0x3F));
  }
}

// Reads one UTF-8 character at `at`, advancing past it; false for a byte sequence that is not
// UTF-8 (a stray continuation byte, a sequence cut short, an overlong form, a surrogate or a
// number past U+10FFFF), `at` then unchanged.
bool ReadCharacter(std::string_view utf8, std::size_t& at, char32_t& character) {
  const auto lead = static_cast<unsigned char>(utf8[at]);
  std::size_t length = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    character = lead;
    ++at;
    return true;
  }
  if (lead >= 0xC2 && lead < 0xE0) {
    length = 2;
    least = 0x80;
    character = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
    least = 0x800;
    character = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4;
    least = 0x10000;
    character = lead & 0x07;
  } else {
    return false;
  }
  if (utf8.size() - at < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(utf8[at + i]);
    if ((next & 0xC0) != 0x80) return false;
    character = character << 6 | (next & 0x3F);
  }
  if (character < least || character > 0x10FFFF || (character >= 0xD800 && character < 0xE000)) return false;
  at += length;
  return true;
}

std::string Hex(const char* format, std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
  return text;
}

}  // namespace

void AppendUtf8(std::string& utf8, std::string_view text) {
  for (const char byte : text) AppendCharacter(utf8, CharacterOf(static_cast<unsigned char>(byte)));
}

std::string_view Utf8View(std::string_view text, std::string& buffer) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return text;
  buffer.clear();
  AppendUtf8(buffer, text);
  return buffer;
}

std::string ToWindows1252(std::string_view utf8, std::string& text) {
  text.clear();
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::size_t start = at;
    char32_t character = 0;
    if (!ReadCharacter(utf8, at, character))
      return Hex("byte 0x%02X", static_cast<unsigned char>(utf8[at])) +
             " is not UTF-8 (save the file as UTF-8)";
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
      text += static_cast<char>(character);
      continue;
    }
    const auto high = std::find(kHighControls.begin(), kHighControls.end(), character);
    if (high == kHighControls.end())
      return Hex("U+%04X", character) + " (" + std::string(utf8.substr(start, at - start)) +
             ") is not in Windows-1252";
    text += static_cast<char>(0x80 + (high - kHighControls.begin()));
  }
  return {};
}
