/*
 * Writes list files with differing line ends, encodings and faults, and checks the names that
 * ReadListFile appends or the error it raises. NamesIn does the round through a temporary file for
 * the tests that expect success; the failing ones call ReadListFile directly to catch what it
 * raises.
 */
#include <gtest/gtest.h>

#include "app/ListFile.h"
#include "platform/FileNameText.h"
#include "tests/support/Raised.h"
#include "tests/support/TempDir.h"

namespace {

// The list file vanishes with its folder on return; the names are strings of their own and outlive
// it.
std::vector<std::string> NamesIn(std::string_view content) {
  const TempDir box;
  std::vector<std::string> names;
  ReadListFile(box.Write("list.txt", content), names);
  return names;
}

// Carriage return, line feed and form feed each end a line. White space around a name is trimmed
// and blank lines are skipped, but the space inside "b c.dex" stays.
TEST(ListFileTest, LineEndsAndWhiteSpaceGiveTheSameNames) {
  const std::vector<std::string> expected = {"A.DEX", "b c.dex"};
  const std::string_view contents[] = {
      "A.DEX\r\nb c.dex\r\n",          "A.DEX\nb c.dex", "A.DEX\fb c.dex\f", "\n\nA.DEX\n\n\r\n\nb c.dex\n\n",
      "  A.DEX \t\n \t \nb c.dex\v\n",
  };
  for (const std::string_view content : contents) {
    SCOPED_TRACE(testing::PrintToString(std::string(content)));
    EXPECT_EQ(NamesIn(content), expected);
  }
}

// Lines are not read as arguments: a dash does not make a switch here, and an "@" does not open a
// further list.
TEST(ListFileTest, EveryLineIsANameEvenWithADashOrAt) {
  EXPECT_EQ(NamesIn("-K\n@other.txt\n"), (std::vector<std::string>{"-K", "@other.txt"}));
}

TEST(ListFileTest, ANulByteEndsItsLine) {
  // The length 12 is given explicitly, 5 + 1 + 5 + 1, because a view made from the bare literal
  // would end at the NUL.
  EXPECT_EQ(NamesIn(std::string_view("a.dex\0b.dex\n", 12)), (std::vector<std::string>{"a.dex", "b.dex"}));
}

// Returns `text` as UTF-16 bytes with a byte-order mark, in the byte order asked for.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    // For "A", 0x0041, high is 0x00 and low is 0x41, so the bytes are 41 00 in little-endian order
    // and 00 41 in big-endian order.
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

TEST(ListFileTest, ByteOrderMarksOfNotepadAndPowerShellAreUnderstood) {
  const std::vector<std::string> expected = {"WAYPOINT.DEX", "b c.dex"};
  const std::u16string names = u"WAYPOINT.DEX\r\n  b c.dex\r\n";
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"UTF-8 with its mark", "\xEF\xBB\xBFWAYPOINT.DEX\r\nb c.dex\r\n"},
      {"UTF-16, little-endian", Utf16(names, false)},
      {"UTF-16, big-endian", Utf16(names, true)},
      {"UTF-16 with a last odd byte", Utf16(names, false) + "\x0A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NamesIn(c.content), expected);
  }
  // A name beyond ASCII comes in the system's own encoding, as a name on the command line does.
  std::string accented;
  // The expected bytes depend on the system's encoding, so they are computed here instead of being
  // written out.
  ASSERT_EQ(platform::NarrowFileNameText(u"Z\u00FCRICH.DEX", accented), platform::kOk);
  EXPECT_EQ(NamesIn(Utf16(u"Z\u00FCRICH.DEX\r\n", false)), std::vector<std::string>{accented});
}

TEST(ListFileTest, AUtf16NameTheSystemCannotSpellIsRefused) {
  const TempDir box;
  // 0xD800 is half of a surrogate pair and no character by itself, so it cannot be converted. The
  // literal is split because "B" is a hex digit and would otherwise be read as part of the escape.
  const std::string list = box.Write("list.txt", Utf16(u"A.DEX\r\n\xD800" u"B.DEX\r\n", false));
  std::vector<std::string> names;
  EXPECT_EQ(RaisedCode([&] { ReadListFile(list, names); }), platform::kErrorNoUnicodeTranslation);
  EXPECT_EQ(RaisedMessage([&] { ReadListFile(list, names); }),
            "Unable to read " + list + ": a name holds a character that the system's code page lacks");
}

TEST(ListFileTest, MissingOrEmptyListFilesAreErrors) {
  const TempDir box;
  std::vector<std::string> names;
  EXPECT_EQ(RaisedCode([&] { ReadListFile(box / "missing.txt", names); }), 2u);
  const std::string empty = box.Write("empty.txt", "");
  EXPECT_EQ(RaisedCode([&] { ReadListFile(empty, names); }), 1006u);
  // Neither failure may leave a name behind.
  EXPECT_TRUE(names.empty());
}

}  // namespace
