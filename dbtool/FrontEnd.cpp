#include "dbtool/FrontEnd.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/FailedAllocation.h"
#include "common/LocatedException.h"
#include "common/MessageSink.h"
#include "common/Raise.h"
#include "dbtool/CommandTable.h"
#include "platform/ExitStatus.h"

namespace {

// The widest line that help text may take: a line as wide as an 80-column console would wrap
// there, and the console would show an empty line after it.
constexpr std::size_t kHelpWidth = 79;

// Returns `text` with its words (a group in brackets or parentheses counts as one) broken onto
// lines of at most kHelpWidth columns; the first line begins with `firstIndent` spaces, the
// others with `indent`.
std::string Wrapped(const std::string& text, std::size_t firstIndent, std::size_t indent) {
  std::vector<std::string> words(1);
  int depth = 0;
  for (const char c : text) {
    if (c == ' ' && depth == 0) {
      words.emplace_back();
      continue;
    }
    depth += (c == '[' || c == '(') - (c == ']' || c == ')');
    words.back() += c;
  }
  std::string lines;
  std::string line(firstIndent, ' ');
  std::size_t lineStart = line.size();
  for (const std::string& word : words) {
    if (line.size() > lineStart && line.size() + 1 + word.size() > kHelpWidth) {
      lines += line + "\n";
      line.assign(indent, ' ');
      lineStart = line.size();
    } else if (line.size() > lineStart) {
      line += ' ';
    }
    line += word;
  }
  return lines + line + "\n";
}

std::string UsageText() {
  std::string text =
      "usage: kalvoreth-db [--dir SIMDIR] COMMAND [ARGUMENTS]\n"
      "\n"
      "Looks after a Vantra II installation that kalvoreth updates, and makes DEX\n"
      "files.\n"
      "\n"
      "Commands:\n";
  for (const Command& command : CommandTable()) {
    text += Wrapped(std::string(command.name) + " " + command.synopsis, 2, 4);
    text += Wrapped(command.summary, 6, 6);
  }
  return text +
         "\n"
         "Options:\n"
         "  --dir SIMDIR  the simulator directory, holding VANTRA2.EXE; without it,\n"
         "                found as kalvoreth finds it\n"
         "  --help, /?    this text; 'kalvoreth-db COMMAND --help' describes a command\n";
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "kalvoreth-db: %s\n%s", message.c_str(), UsageText().c_str());
  return kUsageStatus;
}

std::string CommandUsageText(const Command& command) {
  return Wrapped(std::string("usage: kalvoreth-db [--dir SIMDIR] ") + command.name + " " + command.synopsis,
                 0, std::string_view("usage: kalvoreth-db ").size());
}

// Runs `run`, which prints through the MessageSink, and returns its exit status. What it prints
// is a document: a part of it lost (a full disk, a closed pipe) is a failure. Reports a failure
// on standard output, or on standard error where standard output takes nothing.
int RunReported(const std::function<int()>& run) {
  try {
    const int status = RaisingFailedAllocations(run);
    if (const platform::Status written = MessageSink::Flush(); written != platform::kOk)
      RAISE(written, "Unable to write to standard output");
    return status;
  } catch (const LocatedException& error) {
    MessageSink::Instance().Print("%s\n", error.Describe().c_str());
    if (MessageSink::Flush() != platform::kOk) std::fprintf(stderr, "%s\n", error.Describe().c_str());
    return platform::ExitStatusForError(error.Code());
  }
}

// Prints `text` as the answer to a request for help.
int PrintHelp(const std::string& text) {
  return RunReported([&] {
    MessageSink::Instance().Print("%s", text.c_str());
    return kSuccessStatus;
  });
}

// Tells whether `word` asks for help: "--help", or "/?" as Windows programs take it.
bool IsHelp(std::string_view word) { return word == "--help" || word == "/?"; }

// Tells whether the command's words ask for its help (before any "--").
bool AsksForHelp(std::span<const std::string> words) {
  const auto end = std::find(words.begin(), words.end(), "--");
  return std::find_if(words.begin(), end, IsHelp) != end;
}

}  // namespace

int RunDbTool(std::span<const std::string> words, platform::Platform& os) {
  std::optional<std::string> simulatorDirectory;
  std::size_t next = 0;
  for (; next < words.size() && (words[next].starts_with("-") || IsHelp(words[next])); ++next) {
    const std::string& word = words[next];
    if (IsHelp(word)) return PrintHelp(UsageText());
    std::string value;
    if (word.starts_with("--dir=")) {
      value = word.substr(6);
    } else if (word == "--dir" && next + 1 < words.size()) {
      value = words[++next];
    } else if (word != "--dir") {
      return UsageError("unknown switch " + word);
    }
    // An empty path would name the current directory or none at all.
    if (value.empty()) return UsageError("--dir needs a value");
    simulatorDirectory = std::move(value);
  }
  if (next == words.size()) return UsageError("no command given");

  const std::string& name = words[next];
  const Command* command = FindCommand(name);
  if (command == nullptr) return UsageError("unknown command " + name);

  const std::span<const std::string> arguments = words.subspan(next + 1);
  if (AsksForHelp(arguments)) return PrintHelp(CommandUsageText(*command) + "\n" + command->help);
  const int status = RunReported([&] { return RunCommand(*command, arguments, simulatorDirectory, os); });
  if (status == kUsageStatus) std::fputs(CommandUsageText(*command).c_str(), stderr);
  return status;
}
