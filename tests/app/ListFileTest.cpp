#include <gtest/gtest.h>

#include "app/ListFile.h"
#include "tests/support/Raised.h"
#include "tests/support/TempDir.h"

namespace {

std::vector<std::string> NamesIn(std::string_view content) {
  const TempDir box;
  std::vector<std::string> names;
  ReadListFile(box.Write("list.txt", content), names);
  return names;
}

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

TEST(ListFileTest, EveryLineIsANameEvenWithADashOrAt) {
  EXPECT_EQ(NamesIn("-K\n@other.txt\n"), (std::vector<std::string>{"-K", "@other.txt"}));
}

TEST(ListFileTest, ANulByteEndsItsLine) {
  EXPECT_EQ(NamesIn(std::string_view("a.dex\0b.dex\n", 12)), (std::vector<std::string>{"a.dex", "b.dex"}));
}

TEST(ListFileTest, MissingOrEmptyListFilesAreErrors) {
  const TempDir box;
  std::vector<std::string> names;
  EXPECT_EQ(RaisedCode([&] { ReadListFile(box / "missing.txt", names); }), 2u);
  const std::string empty = box.Write("empty.txt", "");
  EXPECT_EQ(RaisedCode([&] { ReadListFile(empty, names); }), 1006u);
  EXPECT_TRUE(names.empty());
}

}  // namespace
