/*
 * Feeds argument lists to ParseArguments and checks the flags, the file names and the spellings
 * that SwitchNames gives back. Parsing succeeds only with at least one name and no unknown switch,
 * so the tests of switches append a name to their arguments.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "tests/support/TempDir.h"

namespace {

struct SwitchCase {
  std::vector<std::string> arguments;
  MergeOptions merge;   // field order: updateSizes, matchRunways, keepFiles
  PauseSwitches pause;  // field order: onError, onExit
};

TEST(CommandLineTest, SwitchesOnlyEverTurnFlagsOn) {
  // Letter case does not matter, and neither does text after the letter, as in "-Sizes". "-1"
  // stands for -S and -R together. After "-P" an X also turns on onExit, while "-Pfoo" sets
  // onError alone.
  const SwitchCase cases[] = {
      {{"-S"}, {true, false, false}, {false, false}},     {{"-s"}, {true, false, false}, {false, false}},
      {{"-Sizes"}, {true, false, false}, {false, false}}, {{"-R"}, {false, true, false}, {false, false}},
      {{"-1"}, {true, true, false}, {false, false}},      {{"-1", "-R"}, {true, true, false}, {false, false}},
      {{"-Kall"}, {false, false, true}, {false, false}},  {{"-P"}, {false, false, false}, {true, false}},
      {{"-Pfoo"}, {false, false, false}, {true, false}},  {{"-Px"}, {false, false, false}, {true, true}},
      {{"-PX"}, {false, false, false}, {true, true}},
  };
  for (const SwitchCase& test : cases) {
    SCOPED_TRACE(testing::PrintToString(test.arguments));
    CommandLine commandLine;
    std::vector<std::string> arguments = test.arguments;
    arguments.push_back("a.dex");  // switches stand before and after names alike
    ASSERT_TRUE(ParseArguments(arguments, commandLine));
    EXPECT_EQ(commandLine.merge.updateSizes, test.merge.updateSizes);
    EXPECT_EQ(commandLine.merge.matchRunways, test.merge.matchRunways);
    EXPECT_EQ(commandLine.merge.keepFiles, test.merge.keepFiles);
    EXPECT_EQ(commandLine.pause.onError, test.pause.onError);
    EXPECT_EQ(commandLine.pause.onExit, test.pause.onExit);
  }
}

// As the history of runs records them: one spelling for each switch that is on.
TEST(CommandLineTest, SwitchNamesSayWhichSwitchesAreOn) {
  // The names come in a fixed order, not the one typed: "-k", "-s" gives "-S", "-K". "-1" is
  // recorded as its two parts, and "-P" with "-px" as the single name "-PX".
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> names;
  } cases[] = {
      {{}, {}},
      {{"-k", "-s"}, {"-S", "-K"}},
      {{"-1"}, {"-S", "-R"}},
      {{"-Pfoo"}, {"-P"}},
      {{"-P", "-px", "-R"}, {"-R", "-PX"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::PrintToString(test.arguments));
    CommandLine commandLine;
    std::vector<std::string> arguments = test.arguments;
    arguments.push_back("a.dex");
    ASSERT_TRUE(ParseArguments(arguments, commandLine));
    EXPECT_EQ(SwitchNames(commandLine), test.names);
  }
}

TEST(CommandLineTest, UnknownSwitchOrNoNameAsksForUsage) {
  // A name does not rescue an unknown switch, whether it stands before or after it, and a valid
  // switch such as "-K" is not enough without a name.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-"}, {"a.dex", "-Q"}, {"-Q", "a.dex"}, {"-K"}, {"/?"}, {"a.dex", "/?"}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    CommandLine commandLine;
    EXPECT_FALSE(ParseArguments(arguments, commandLine));
  }
}

TEST(CommandLineTest, ListFileNamesTakeThePlaceOfTheirArgument) {
  const TempDir box;
  const std::string list = box.Write("list.txt", "c.dex\nd.dex\n");
  // The two names from the list land between "a.dex" and "b.dex", where the "@" argument stood.
  // The repeated "a.dex" must be kept.
  const std::vector<std::string> arguments = {"a.dex", "@" + list, "b.dex", "a.dex"};
  CommandLine commandLine;
  ASSERT_TRUE(ParseArguments(arguments, commandLine));
  EXPECT_EQ(commandLine.names, (std::vector<std::string>{"a.dex", "c.dex", "d.dex", "b.dex", "a.dex"}));
}

}  // namespace
