// kalvoreth-db's command table: the rules by which the front end parses a command's words before
// the command runs, and the agreement of each command's rules with the usage line people read.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dbtool/CommandTable.h"

namespace {

// Returns the stems that `arguments` chooses, or {"refused"} when parsing refuses the words.
std::vector<std::string> ChosenStems(const char* command, const std::vector<std::string>& words) {
  const std::optional<CommandArguments> arguments =
      CommandArguments::Parse(command, words, FindCommand(command)->rules, platform::Default());
  if (!arguments) return {"refused"};
  std::vector<std::string> stems;
  for (const KnownDatabase* database : arguments->Databases()) stems.emplace_back(database->stem);
  return stems;
}

TEST(CommandTableTest, CommandsChooseDatabasesOneWay) {
  const std::vector<std::string> all = {"AIRPORT", "COMM",     "ILS",      "NAVAID",
                                        "RUNWAY",  "ATSROUTE", "OBSTRUCT", "WAYPOINT"};
  const std::vector<std::string> refused = {"refused"};
  const struct {
    const char* command;
    std::vector<std::string> words;
    std::vector<std::string> stems;
  } cases[] = {
      {"verify", {}, all},
      {"verify", {"--json"}, all},
      // In the order in which the archives are searched, each once, named in any case.
      {"verify", {"waypoint", "Airport", "AIRPORT"}, {"AIRPORT", "WAYPOINT"}},
      {"verify", {"airports"}, refused},
      {"verify", {"airport", "--all"}, refused},
      {"restore", {"--all"}, all},
      {"restore", {"obstruct", "comm", "obstruct"}, {"COMM", "OBSTRUCT"}},
      {"restore", {}, refused},
      {"restore", {"--all", "comm"}, refused},
      {"restore", {"comm", "nowhere"}, refused},
      // Operands that are not databases choose none.
      {"list", {"airport"}, {}},
  };
  for (const auto& c : cases) {
    std::string line = c.command;
    for (const std::string& word : c.words) line += " " + word;
    SCOPED_TRACE(line);
    EXPECT_EQ(ChosenStems(c.command, c.words), c.stems);
  }
}

TEST(CommandTableTest, ChoiceOptionsTakeOnlyTheirValues) {
  const ArgumentRules& dump = FindCommand("dump")->rules;
  for (const char* format : {"csv", "json"}) {
    const std::vector<std::string> words = {"airport", "--format", format};
    const std::optional<CommandArguments> arguments =
        CommandArguments::Parse("dump", words, dump, platform::Default());
    ASSERT_TRUE(arguments.has_value()) << format;
    EXPECT_EQ(arguments->Value("--format"), format);
  }
  for (const char* format : {"CSV", "xml", "csv,json"}) {
    const std::vector<std::string> words = {"airport", "--format=" + std::string(format)};
    EXPECT_FALSE(CommandArguments::Parse("dump", words, dump, platform::Default()).has_value()) << format;
  }
}

// Returns the switches that a usage line shows: its words that begin with '-', without the
// brackets, parentheses and bars around them.
std::set<std::string> SwitchesShown(std::string_view synopsis) {
  std::set<std::string> shown;
  std::string word;
  for (const char c : std::string(synopsis) + " ") {
    if (c == ' ' || c == '[' || c == ']' || c == '(' || c == ')' || c == '|') {
      if (word.starts_with("-")) shown.insert(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return shown;
}

TEST(CommandTableTest, EachUsageLineShowsExactlyTheSwitchesItsCommandTakes) {
  for (const Command& command : CommandTable()) {
    SCOPED_TRACE(command.name);
    std::set<std::string> taken;
    for (const std::string_view flag : command.rules.flags) taken.emplace(flag);
    for (const std::string_view option : command.rules.options) taken.emplace(option);
    EXPECT_EQ(SwitchesShown(command.synopsis), taken) << command.synopsis;
    EXPECT_EQ(FindCommand(command.name), &command);
  }
  EXPECT_EQ(FindCommand("Status"), nullptr);
}

}  // namespace
