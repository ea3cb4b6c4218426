// The error tables of the README and the user guide against the messages the programs raise:
// every RAISE of the sources has its message in the README's table, and every message that a
// table of either names is one that some RAISE gives.
//
// A table is an error table when a column of its head is "message". A cell names the messages
// it quotes ("...", "..."), or, quoting none, the whole cell one message. A cell may shorten a
// message with "..." and write a conversion (%s, %i) where the message has another conversion
// or a word that the conversion stands for: "Key %s stands %zu times in %s ..." names "Key %s
// stands %zu times in %s and %zu times in the old database: ...", "%s is not a valid latitude"
// names "%s is not a valid %s".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = KALVORETH_SOURCE_DIR;

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A message as a RAISE gives it, and where.
struct Raised {
  std::string message;  // the format, without the line ends that some formats end with
  std::string where;
};

// Reads the string literals that begin at `at` (adjacent ones joined), unescaped; advances `at`
// past them. Returns nullopt when no literal begins there.
std::optional<std::string> Literals(const std::string& text, std::size_t& at) {
  std::optional<std::string> joined;
  for (;;) {
    std::size_t next = text.find_first_not_of(" \t\r\n", at);
    if (next == std::string::npos || text[next] != '"') return joined;
    if (!joined) joined.emplace();
    for (++next; text[next] != '"'; ++next) {
      if (text[next] != '\\') {
        *joined += text[next];
        continue;
      }
      const char escaped = text[++next];
      *joined += escaped == 'n' ? '\n' : escaped;
    }
    at = next + 1;
  }
}

// Returns the message of every RAISE in the programs' sources.
std::vector<Raised> RaisedMessages() {
  std::vector<Raised> raised;
  for (const char* folder : {"common", "platform", "PodLib", "DbLib", "MergeLib", "app", "dbtool", "tools"}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSource / folder)) {
      const std::string name = entry.path().filename().string();
      if (!name.ends_with(".cpp") && !name.ends_with(".h")) continue;
      const std::string text = ReadText(entry.path());
      for (std::size_t at = text.find("RAISE("); at != std::string::npos; at = text.find("RAISE(", at + 1)) {
        const std::size_t lineStart = text.rfind('\n', at) + 1;
        if (text.compare(lineStart, 8, "#define ") == 0) continue;
        const std::string where =
            fs::relative(entry.path(), kSource).generic_string() + ", line " +
            std::to_string(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') + 1);
        std::size_t next = at + 6;
        for (int depth = 0; depth > 0 || text[next] != ','; ++next)
          depth += (text[next] == '(') - (text[next] == ')');
        ++next;
        std::optional<std::string> message = Literals(text, next);
        if (!message) {
          ADD_FAILURE() << where << ": a RAISE whose message is not written out";
          continue;
        }
        while (message->ends_with('\n')) message->pop_back();
        raised.push_back({*message, where});
      }
    }
  }
  return raised;
}

// A message named by an error table, and where.
struct Named {
  std::string message;
  std::string where;
};

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  for (std::size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (row[i] == '|') {
      const std::size_t first = cell.find_first_not_of(' ');
      cells.push_back(
          first == std::string::npos ? "" : cell.substr(first, cell.find_last_not_of(' ') - first + 1));
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return cells;
}

// The column of a table that names no messages.
constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

// Returns the messages that the error tables of `document` (relative to the sources) name.
std::vector<Named> TableMessages(const std::string& document) {
  std::vector<Named> named;
  std::istringstream lines(ReadText(kSource / document));
  int lineNumber = 0;
  bool inTable = false;
  std::size_t column = kNoColumn;  // of the messages in the table being read
  for (std::string line; std::getline(lines, line);) {
    ++lineNumber;
    if (!line.starts_with("|")) {
      inTable = false;
      continue;
    }
    const std::vector<std::string> cells = Cells(line);
    if (!inTable) {
      inTable = true;
      column = kNoColumn;
      for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i] == "message" || cells[i] == "Message") column = i;
      continue;
    }
    if (column >= cells.size() || line.starts_with("|---")) continue;
    const std::string where = document + ", line " + std::to_string(lineNumber);
    const std::string& cell = cells[column];
    if (cell.find('"') == std::string::npos) {
      named.push_back({cell, where});
      continue;
    }
    for (std::size_t open = cell.find('"'); open != std::string::npos; open = cell.find('"', open + 1)) {
      const std::size_t close = cell.find('"', open + 1);
      named.push_back({cell.substr(open + 1, close - open - 1), where});
      open = close;
    }
  }
  return named;
}

// Returns `text` as a regular expression that matches it literally, but for "..." (when
// `shortened`), which matches anything, and for each printf conversion, which matches `any`.
std::string Pattern(const std::string& text, bool shortened, const std::string& any) {
  static const std::regex kConversion(R"(^%[-+ #0]*(\*|\d+)?(\.(\*|\d+))?(hh|h|ll|l|z|j|t)?[diouxXcsp])");
  std::string pattern;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::smatch conversion;
    const std::string rest = text.substr(i);
    if (shortened && rest.starts_with("...")) {
      pattern += ".*";
      i += 2;
    } else if (std::regex_search(rest, conversion, kConversion)) {
      pattern += any;
      i += static_cast<std::size_t>(conversion.length()) - 1;
    } else if (std::string_view(".^$|()[]{}*+?\\").find(text[i]) != std::string_view::npos) {
      pattern += std::string("\\") + text[i];
    } else {
      pattern += text[i];
    }
  }
  return pattern;
}

// Tells whether a table's `named` message names the message a RAISE gives as `format`.
bool Names(const std::string& named, const std::string& format) {
  return std::regex_match(format, std::regex(Pattern(named, true, ".*"))) ||
         std::regex_match(named, std::regex(Pattern(format, false, ".+")));
}

TEST(ErrorTablesTest, TheReadmeTableHoldsEveryMessageTheProgramsRaise) {
  const std::vector<Raised> raised = RaisedMessages();
  EXPECT_GE(raised.size(), 80u);
  const std::vector<Named> readme = TableMessages("README.md");
  for (const Raised& message : raised) {
    const bool listed = std::any_of(readme.begin(), readme.end(), [&](const Named& named) {
      return Names(named.message, message.message);
    });
    EXPECT_TRUE(listed) << message.where << ": \"" << message.message
                        << "\" is in no row of the README's table";
  }
}

TEST(ErrorTablesTest, EveryMessageTheTablesNameIsRaised) {
  const std::vector<Raised> raised = RaisedMessages();
  for (const char* document : {"README.md", "docs/user-guide.md"}) {
    const std::vector<Named> tables = TableMessages(document);
    EXPECT_GE(tables.size(), 20u) << document;
    for (const Named& named : tables) {
      const bool exists = std::any_of(raised.begin(), raised.end(), [&](const Raised& message) {
        return Names(named.message, message.message);
      });
      EXPECT_TRUE(exists) << named.where << ": no program raises \"" << named.message << "\"";
    }
  }
}

// The rule by which a table's words name a message.
TEST(ErrorTablesTest, ATableNamesAMessageByItsWordsItsShortFormOrItsConversions) {
  const struct {
    const char* named;
    const char* format;
    bool names;
  } cases[] = {
      {"No run to undo", "No run to undo", true},
      {"No run to undo", "No runs to undo", false},
      {"Key %s stands %zu times in %s ...", "Key %s stands %zu times in %s with records a merge cannot reach",
       true},
      {"... field %s named more often than %s holds it",
       "%s, line %i, column %i: field %s named more often than %s holds it", true},
      {"%s is not a valid latitude", "%s is not a valid %s", true},
      {"%s, line %i, column %i (%s): %s", "%s, line %i, column %i (%.*s): %s", true},
      {"Unable to map view of %s", "Unable to map file %s", false},
      {"Invalid signature (not a POD?)", "Invalid signature (not a POD?)", true},
      {"Invalid signature (not a POD?)", "Invalid signature (not a POD)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    EXPECT_EQ(Names(c.named, c.format), c.names) << c.format;
  }
}

}  // namespace
