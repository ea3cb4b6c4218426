// The outputs that the user guide quotes are what the programs print. Each checked block of the
// guide follows a comment that says how to reach it from an empty directory:
//
//   <!-- output-check
//   make-sample-installation Vantra2 && cd Vantra2
//   kalvoreth -K DEX/AIRPORT.DEX
//   $ kalvoreth-db restore airport
//   -->
//
// Its lines are shell commands run in order (their output is not compared); a line beginning
// with "$ " is the command whose standard output the block quotes. A block that holds "$ "
// lines itself quotes several commands instead, each followed by its output. The commands run
// with the built kalvoreth, kalvoreth-db and make-sample-installation first on PATH, HOME set to
// the test's directory and neither VANTRA2_DIR nor XDG_CONFIG_HOME set.
//
// The parts that vary between runs are written in the guide as a reader would see them, and
// these stand for whatever a run prints in their place:
// - /home/alice stands for the test's directory (HOME);
// - a time stamp such as 2026-12-14T11:27:49 stands for any time stamp;
// - a line that holds only "..." (indented or not) stands for any number of lines, and a line
//   that ends in " ..." for any line that begins with what comes before it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHome = "/home/alice";

// One command of a checked block and the output the guide quotes for it.
struct QuotedRun {
  std::string command;
  std::vector<std::string> output;
};

// One checked block: the commands that set the scene, and what the guide quotes.
struct CheckedBlock {
  int line = 0;  // of the comment in the guide, for messages
  std::vector<std::string> setup;
  std::vector<QuotedRun> runs;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Returns every checked block of `guide`, each with its comment and the fenced block after it.
std::vector<CheckedBlock> CheckedBlocks(const std::vector<std::string>& guide) {
  std::vector<CheckedBlock> blocks;
  for (std::size_t i = 0; i < guide.size(); ++i) {
    if (guide[i] != "<!-- output-check") continue;
    CheckedBlock block;
    block.line = static_cast<int>(i) + 1;
    std::string command;
    for (++i; i < guide.size() && guide[i] != "-->"; ++i) {
      if (guide[i].starts_with("$ ")) {
        command = guide[i].substr(2);
      } else {
        block.setup.push_back(guide[i]);
      }
    }
    while (++i < guide.size() && !guide[i].starts_with("```")) {
    }
    std::vector<std::string> quoted;
    while (++i < guide.size() && !guide[i].starts_with("```")) quoted.push_back(guide[i]);
    if (!command.empty()) block.runs.push_back({command, {}});
    for (const std::string& line : quoted) {
      if (line.starts_with("$ ")) {
        block.runs.push_back({line.substr(2), {}});
      } else if (!block.runs.empty()) {
        block.runs.back().output.push_back(line);
      }
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// Tells whether `actual` is what the quoted line `quoted` stands for.
bool LineMatches(const std::string& quoted, const std::string& actual) {
  static const std::regex kTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)");
  static const std::regex kSpecial(R"([.^$|()\[\]{}*+?\\])");
  const bool open = quoted.ends_with(" ...");
  std::string pattern;
  const std::string fixed = open ? quoted.substr(0, quoted.size() - 4) : quoted;
  std::size_t start = 0;
  for (std::sregex_iterator time(fixed.begin(), fixed.end(), kTime), end; time != end; ++time) {
    pattern += std::regex_replace(fixed.substr(start, time->position() - start), kSpecial, R"(\$&)");
    pattern += R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)";
    start = time->position() + time->length();
  }
  pattern += std::regex_replace(fixed.substr(start), kSpecial, R"(\$&)");
  if (open) pattern += " .*";
  return std::regex_match(actual, std::regex(pattern));
}

bool IsAnyLines(const std::string& quoted) {
  const std::size_t text = quoted.find_first_not_of(' ');
  return text != std::string::npos && quoted.substr(text) == "...";
}

// Tells whether `actual[a...]` is what `quoted[q...]` stands for.
bool Matches(const std::vector<std::string>& quoted, std::size_t q, const std::vector<std::string>& actual,
             std::size_t a) {
  if (q == quoted.size()) return a == actual.size();
  if (IsAnyLines(quoted[q])) {
    for (std::size_t skip = a; skip <= actual.size(); ++skip)
      if (Matches(quoted, q + 1, actual, skip)) return true;
    return false;
  }
  return a < actual.size() && LineMatches(quoted[q], actual[a]) && Matches(quoted, q + 1, actual, a + 1);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Returns what each command of `block` printed, run as the guide says in a fresh directory,
// with the directory's path written as /home/alice.
std::vector<std::vector<std::string>> Outputs(const CheckedBlock& block) {
  const TempDir box;
  const std::string home = fs::canonical(box.Path()).string();
  std::string script = "{\n";
  for (const std::string& line : block.setup) script += line + "\n";
  script += "} >/dev/null 2>&1\n";
  for (std::size_t i = 0; i < block.runs.size(); ++i)
    script += block.runs[i].command + " >'" + home + "/.output" + std::to_string(i) + "' 2>/dev/null\n";
  ToolRun run;
  run.arguments = {"-c", script};
  run.workingDirectory = home;
  const std::string programs = fs::path(KALVORETH_DB_BINARY).parent_path().string();
  run.environment["PATH"] = programs + ":" + std::getenv("PATH");
  run.environment["HOME"] = home;
  run.environment["XDG_CONFIG_HOME"] = std::nullopt;
  run.simulatorDirectory = std::nullopt;
  RunTool("/bin/sh", run);

  std::vector<std::vector<std::string>> outputs;
  for (std::size_t i = 0; i < block.runs.size(); ++i) {
    std::string text = ReadText(box.Path() / (".output" + std::to_string(i)));
    for (std::size_t at = text.find(home); at != std::string::npos; at = text.find(home, at))
      text.replace(at, home.size(), kHome);
    outputs.push_back(Lines(text));
  }
  return outputs;
}

TEST(GuideOutputsTest, EveryCheckedBlockIsWhatTheProgramsPrint) {
  const std::vector<std::string> guide =
      Lines(ReadText(fs::path(KALVORETH_SOURCE_DIR) / "docs" / "user-guide.md"));
  const std::vector<CheckedBlock> blocks = CheckedBlocks(guide);
  EXPECT_GE(blocks.size(), 10u);
  for (const CheckedBlock& block : blocks) {
    SCOPED_TRACE(testing::Message() << "docs/user-guide.md, line " << block.line);
    ASSERT_FALSE(block.runs.empty());
    const std::vector<std::vector<std::string>> outputs = Outputs(block);
    for (std::size_t i = 0; i < block.runs.size(); ++i) {
      SCOPED_TRACE(block.runs[i].command);
      EXPECT_TRUE(Matches(block.runs[i].output, 0, outputs[i], 0))
          << "the guide quotes:\n"
          << Joined(block.runs[i].output) << "the program prints:\n"
          << Joined(outputs[i]);
    }
  }
}

// The stand-ins themselves: what they let vary, and what they do not.
TEST(GuideOutputsTest, StandInsMatchOnlyWhatVaries) {
  const struct {
    std::vector<std::string> quoted;
    std::vector<std::string> actual;
    bool matches;
  } cases[] = {
      {{"Run 1, 2026-12-14T21:33:01: merged"}, {"Run 1, 2031-01-02T03:04:05: merged"}, true},
      {{"Run 1, 2026-12-14T21:33:01: merged"}, {"Run 2, 2026-12-14T21:33:01: merged"}, false},
      {{"a", "...", "d"}, {"a", "b", "c", "d"}, true},
      {{"a", "  ...", "d"}, {"a", "d"}, true},
      {{"a", "...", "d"}, {"a", "b", "c"}, false},
      {{"AIRPORT   DATABASE\\AIRPORT.DBD ..."},
       {"AIRPORT   DATABASE\\AIRPORT.DBD DATABASE\\AIRPORT.DBT"},
       true},
      {{"AIRPORT   DATABASE\\AIRPORT.DBD ..."}, {"COMM      DATABASE\\COMM.DBD DATABASE\\COMM.DBT"}, false},
      {{"a (b) [c] *d* 1.5"}, {"a (b) [c] *d* 1x5"}, false},
      {{"a (b) [c] *d* 1.5"}, {"a (b) [c] *d* 1.5"}, true},
      {{"a"}, {"a", "b"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.quoted));
    EXPECT_EQ(Matches(c.quoted, 0, c.actual, 0), c.matches);
  }
}

}  // namespace
