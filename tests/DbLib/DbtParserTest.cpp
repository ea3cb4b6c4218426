/*
 * Feeds template texts to the DBT parser and checks the fields it returns or the error it raises,
 * then checks the lookups ZelDbTemplate builds on them. A text starts with a count line, followed
 * by one definition per line: name, offset, width, type and rest. The record size is the end of
 * the last field, and each field has to fit inside it. Parser tests work on bytes in memory; only
 * the last test loads a file, through a temporary simulator directory.
 */
#include <gtest/gtest.h>

#include <random>

#include "DbLib/DbtParser.h"
#include "DbLib/ZelDbTemplate.h"
#include "common/ErrorCodes.h"
#include "tests/DbLib/DbFixtures.h"
#include "tests/support/Raised.h"

namespace {

std::vector<ZelDbTemplateEntry> Parse(std::string_view text) { return ParseDbtTemplate(ToBytes(text)); }

struct Expected {
  const char* name;
  std::int32_t offset;
  std::int32_t width;
  char type;
  const char* rest;
};

// The size is asserted first because the loop indexes both lists by the same position.
void ExpectEntries(const std::vector<ZelDbTemplateEntry>& entries, const std::vector<Expected>& expected) {
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_EQ(entries[i].offset, expected[i].offset);
    EXPECT_EQ(entries[i].width, expected[i].width);
    EXPECT_EQ(entries[i].type, expected[i].type);
    EXPECT_EQ(entries[i].rest, expected[i].rest);
  }
}

// Names are cut to 4 characters and the type to 1, while the rest keeps its commas. Numbers may
// have blanks or a sign in front, and text without digits counts as 0. Parts a line lacks become
// 0, a NUL type or empty text. The last field ends at 12 + 88 = 100, which leaves room for all the
// others.
TEST(DbtParserTest, SplitsDefinitionsIntoNameOffsetWidthTypeAndRest) {
  ExpectEntries(Parse("7\n"
                      "akeyword,0,4,Cx,rest,with,commas\n"
                      "anam, 4,-0,D,\n"
                      "a,+4,4,I\n"
                      ",8,x,\n"
                      "ab,7\n"
                      "alone\n"
                      "last,12,88,C,\n"),
                {{"akey", 0, 4, 'C', "rest,with,commas"},
                 {"anam", 4, 0, 'D', ""},
                 {"a", 4, 4, 'I', ""},
                 {"", 8, 0, '\0', ""},
                 {"ab", 7, 0, '\0', ""},
                 {"alon", 0, 0, '\0', ""},
                 {"last", 12, 88, 'C', ""}});
}

TEST(DbtParserTest, AnyRunOfLineEndsSeparatesLinesAndNulEndsALine) {
  // The array's size, less the closing NUL, keeps the NUL inside the text; a view made from the
  // bare pointer would end there.
  static constexpr char kWithNul[] = "2\naaaa,0,2,C,\0ignored\nbbbb,2,2,C,z\n";
  const std::vector<Expected> expected = {{"aaaa", 0, 2, 'C', ""}, {"bbbb", 2, 2, 'C', "z"}};
  for (const std::string_view text :
       {std::string_view("2\naaaa,0,2,C,\nbbbb,2,2,C,z\n"),
        std::string_view("2\r\naaaa,0,2,C,\r\n\r\n\r\nbbbb,2,2,C,z"),
        std::string_view("2\raaaa,0,2,C,\r\r\n\nbbbb,2,2,C,z\r"),
        std::string_view(kWithNul, sizeof kWithNul - 1),
        std::string_view("2\naaaa,0,2,C,\nbbbb,2,2,C,z\nextra lines\nare not read\n")}) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    ExpectEntries(Parse(text), expected);
  }
}

TEST(DbtParserTest, CountLineRules) {
  struct Case {
    const char* what;
    std::string_view text;
    std::uint32_t code;  // checked with the message
    const char* message;
    std::size_t entries;
  };
  // The count is read like the other numbers, so "x1" and a blank line both give 0, which is
  // refused, whereas a negative count is accepted and yields no fields. Running out of lines is a
  // different error from a bad count.
  const Case cases[] = {
      {"zero", "0\na,0,1,C\n", errors::kInvalidFile, "Invalid file", 0},
      {"a letter first", "x1\na,0,1,C\n", errors::kInvalidFile, "Invalid file", 0},
      {"a blank first line", "\n1\na,0,1,C\n", errors::kInvalidFile, "Invalid file", 0},
      {"no line at all", "", kReadStringFailsCode, "ReadString fails", 0},
      {"fewer lines than announced", "3\na,0,1,C\nb,1,1,C\n", kReadStringFailsCode, "ReadString fails", 0},
      {"blanks and a sign before the count", " \t+2xyz\na,0,1,C\nb,1,1,C\n", 0, "", 2},
      {"a negative count reads nothing", "-4\na,0,1,C\n", 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No case expects 99, so a count that was never assigned cannot pass for a result.
    std::size_t count = 99;
    const std::string message = RaisedMessage([&] { count = Parse(c.text).size(); });
    EXPECT_EQ(message, c.message);
    // An empty message means that nothing was raised; only then does the count hold a parser
    // result.
    if (message.empty()) {
      EXPECT_EQ(count, c.entries);
    }
    EXPECT_EQ(RaisedCode([&] { Parse(c.text); }), c.code);
  }
}

TEST(DbtParserTest, RefusesDefinitionsReachingOutsideTheRecord) {
  struct Case {
    const char* what;
    std::string_view text;
    bool valid;
  };
  const Case cases[] = {
      {"fields exactly fill the record", "2\na,0,4,I\nb,4,8,D\n", true},
      {"a negative offset", "2\na,-1,4,C\nb,4,8,D\n", false},
      {"a negative width", "2\na,0,-4,C\nb,4,8,D\n", false},
      {"an earlier field ends past the last", "2\na,0,20,C\nb,4,8,D\n", false},
      {"an integer narrower than 4 at the end", "2\na,0,2,C\nb,2,2,I\n", false},
      {"a double narrower than 8 at the end", "2\na,0,4,C\nb,4,4,D\n", false},
      {"a one-byte flag at the end", "2\na,0,4,C\nb,4,1,C\n", true},
      {"a record size past 2^31-1", "2\na,0,4,C\nb,2147483647,1,C\n", false},
      {"a record size of exactly 2^31-1", "2\na,0,4,C\nb,2147483646,1,C\n", true},
      {"an offset past the int32 range", "1\nb,99999999999,1,C\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RaisedCode([&] { Parse(c.text); }), c.valid ? 0u : errors::kInvalidFile);
  }
}

// Damaged and random texts must end in a template whose every field lies inside the record,
// or in one of the parser's two errors; never in a crash.
TEST(DbtParserTest, AnyTextGivesAFieldSafeTemplateOrADocumentedError) {
  // The generator's seed is fixed, so each run tries the same texts and a failing round can be
  // repeated.
  const Bytes valid = ToBytes(kTestTemplate);
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    // The first rounds cut the template at each length in turn, from empty to complete.
    Bytes text(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(round % (valid.size() + 1)));
    if (round >= static_cast<int>(valid.size()) + 1) {
      // Later rounds start from the whole template again and overwrite one to four bytes, drawn
      // from the characters that matter to the parser: digits, signs, separators, NUL and type
      // letters.
      text = valid;
      for (int changes = 1 + static_cast<int>(random() % 4); changes > 0; --changes)
        text[random() % text.size()] = static_cast<std::byte>("0123456789-,\n\0CDI"[random() % 17]);
    }
    try {
      ZelDbTemplate dbTemplate;
      dbTemplate.LoadFromBytes(text, "DATABASE\\FUZZ.DBT");
      for (const ZelDbTemplateEntry& entry : dbTemplate.Entries()) {
        ASSERT_GE(entry.offset, 0);
        ASSERT_GE(entry.width, 0);
        // The sum is taken in 64 bits, so that a huge offset plus width cannot overflow and slip
        // past the check.
        ASSERT_LE(std::int64_t{entry.offset} + entry.width, dbTemplate.GetRecordSize());
      }
    } catch (const LocatedException& error) {
      ASSERT_TRUE(error.Code() == errors::kInvalidFile || error.Code() == kReadStringFailsCode)
          << error.Code();
    }
  }
}

TEST(ZelDbTemplateTest, LookupsByNameAndPosition) {
  ZelDbTemplate dbTemplate;
  dbTemplate.LoadFromBytes(ToBytes("4\nakey,0,4,C\nanamelong,4,4,C\nakey,8,4,I\nalat,12,8,D\n"),
                           "DATABASE\\A.DBT");
  EXPECT_EQ(dbTemplate.GetPath(), "DATABASE\\A.DBT");
  EXPECT_EQ(dbTemplate.GetFieldCount(), 4);
  EXPECT_EQ(dbTemplate.GetRecordSize(), 20);
  EXPECT_EQ(dbTemplate.GetFieldIndex("akey"), 0);  // the first of two equal names
  EXPECT_EQ(dbTemplate.GetField("akey").type, 'C');
  EXPECT_EQ(dbTemplate.GetFieldAt(3).name, "alat");
  EXPECT_EQ(dbTemplate.GetField("anam").offset, 4);

  // The stored name is "anam", but the name asked for is not cut, so the long form finds nothing.
  // Lookups also tell upper case from lower case.
  EXPECT_EQ(RaisedMessage([&] { dbTemplate.GetField("anamelong"); }),
            "Asked for field anamelong which doesn't exist");
  EXPECT_EQ(RaisedCode([&] { dbTemplate.GetFieldIndex("AKEY"); }), errors::kNoSuchField);
  EXPECT_EQ(RaisedMessage([&] { dbTemplate.GetFieldAt(-1); }), "Asked for field -1 when only 4 available");
  EXPECT_EQ(RaisedCode([&] { dbTemplate.GetFieldAt(4); }), errors::kNoSuchField);

  // A negative count gives a template with no fields and record size 0, in which even position 0
  // is out of range.
  ZelDbTemplate empty;
  empty.LoadFromBytes(ToBytes("-1\n"), "DATABASE\\E.DBT");
  EXPECT_EQ(empty.GetRecordSize(), 0);
  EXPECT_EQ(RaisedCode([&] { empty.GetFieldAt(0); }), errors::kNoSuchField);
  EXPECT_EQ(RaisedCode([&] { empty.GetField("akey"); }), errors::kNoSuchField);
}

TEST(ZelDbTemplateTest, LoadFindsTheLooseFileThroughTheSearchList) {
  // Has to exist before Load, since it sets the simulator directory in which the relative path is
  // found.
  const Sandbox sandbox;
  sandbox.Put("TEST.DBT", kTestTemplate);
  ZelDbTemplate dbTemplate;
  dbTemplate.Load("DATABASE\\TEST.DBT");
  EXPECT_EQ(dbTemplate.GetFieldCount(), 6);
  EXPECT_EQ(dbTemplate.GetRecordSize(), kTestRecordSize);
  EXPECT_EQ(dbTemplate.GetPath(), "DATABASE\\TEST.DBT");

  ZelDbTemplate missing;
  EXPECT_EQ(RaisedMessage([&] { missing.Load("DATABASE\\NONE.DBT"); }), "Unable to open DATABASE\\NONE.DBT");
  // A failed Load leaves the template empty.
  EXPECT_EQ(missing.GetFieldCount(), 0);
}

}  // namespace
