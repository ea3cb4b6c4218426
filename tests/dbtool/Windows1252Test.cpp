// Windows-1252 to UTF-8 and back: every byte survives, and what is no UTF-8 or no character of
// Windows-1252 is named.
#include <gtest/gtest.h>

#include <string>

#include "dbtool/text/Windows1252.h"

namespace {

// The round trip alone would also pass if both directions shared the same wrong mapping, so the
// table after it pins the exact UTF-8 bytes of chosen characters, among them the five bytes that
// Windows-1252 leaves undefined.
TEST(Windows1252Test, EveryByteGoesToUtf8AndBack) {
  std::string all;
  // The counter is an int because an unsigned char can't exceed 0xFF, and the loop would never
  // end.
  for (int byte = 1; byte <= 0xFF; ++byte) all += static_cast<char>(byte);
  std::string utf8;
  AppendUtf8(utf8, all);
  std::string back;
  // An empty result means that the whole text was converted.
  EXPECT_EQ(ToWindows1252(utf8, back), "");
  EXPECT_EQ(back, all);

  struct Case {
    const char* what;
    std::string byte;
    std::string utf8;
  };
  const Case cases[] = {
      {"ASCII", "A", "A"},
      {"the euro sign", "\x80", "\xe2\x82\xac"},
      {"undefined 0x81: the control character U+0081", "\x81", "\xc2\x81"},
      {"undefined 0x8D", "\x8d", "\xc2\x8d"},
      {"undefined 0x8F", "\x8f", "\xc2\x8f"},
      {"undefined 0x90", "\x90", "\xc2\x90"},
      {"undefined 0x9D", "\x9d", "\xc2\x9d"},
      {"a left double quote", "\x93", "\xe2\x80\x9c"},
      {"Y with diaeresis", "\x9f", "\xc5\xb8"},
      {"no-break space, as Latin-1", "\xa0", "\xc2\xa0"},
      {"u with diaeresis", "\xfc", "\xc3\xbc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string converted;
    // The text is appended, so each case needs a string that starts empty.
    AppendUtf8(converted, c.byte);
    EXPECT_EQ(converted, c.utf8);
    std::string buffer;
    EXPECT_EQ(Utf8View(c.byte, buffer), c.utf8);
    // `back` still holds the text of the previous conversion, so the comparison below also
    // requires that ToWindows1252 replaces what its output held.
    EXPECT_EQ(ToWindows1252(c.utf8, back), "");
    EXPECT_EQ(back, c.byte);
  }
}

// The conversion stops at the first problem and keeps what it converted until then: of the first
// case only "Lodz " remains, although the letter after U+0141 does exist in Windows-1252.
TEST(Windows1252Test, NamesWhatItCannotConvert) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string problem;
    std::string before;  // what was converted ahead of it
  };
  // The first literal is split before "d" because a hex escape takes in every hex digit that
  // follows it: "\xb3d" would be read as one number.
  const Case cases[] = {
      {"a letter Windows-1252 lacks", "Lodz \xc5\x81\xc3\xb3" "d\xc5\xba", "U+0141 (\xc5\x81) is not in Windows-1252",
       "Lodz "},
      {"a C1 control that is not one of the five", "\xc2\x80", "U+0080 (\xc2\x80) is not in Windows-1252", ""},
      {"beyond the first plane", "\xf0\x9f\x98\x80", "U+1F600 (\xf0\x9f\x98\x80) is not in Windows-1252", ""},
      {"Latin-1 text", "Z\xfcrich", "byte 0xFC is not UTF-8 (save the file as UTF-8)", "Z"},
      {"a stray continuation byte", "\x80", "byte 0x80 is not UTF-8 (save the file as UTF-8)", ""},
      {"an overlong form", "\xc0\xaf", "byte 0xC0 is not UTF-8 (save the file as UTF-8)", ""},
      {"an overlong three-byte form", "\xe0\x80\xaf", "byte 0xE0 is not UTF-8 (save the file as UTF-8)", ""},
      {"a surrogate", "\xed\xa0\x80", "byte 0xED is not UTF-8 (save the file as UTF-8)", ""},
      {"cut short", "ab\xe2\x82", "byte 0xE2 is not UTF-8 (save the file as UTF-8)", "ab"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "byte 0xF4 is not UTF-8 (save the file as UTF-8)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    EXPECT_EQ(ToWindows1252(c.utf8, text), c.problem);
    EXPECT_EQ(text, c.before);
  }
}

}  // namespace
