/*
 * Sorts a command's words into flags, option values and operands, then checks them against the
 * command's rules. Parse makes one pass over the words and afterwards tests required options,
 * operand count, numbers, choices and databases in that order, so only the first fault is
 * reported. What it returns has passed all these tests, and the accessors rely on that.
 */
#include "dbtool/CommandArguments.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "dbtool/text/NumberText.h"

namespace {

bool Contains(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Returns nullopt so that Parse can print the reason and give up in one return statement.
std::nullopt_t Refuse(std::string_view command, const std::string& what) {
  std::fprintf(stderr, "kalvoreth-db %.*s: %s\n", static_cast<int>(command.size()), command.data(),
               what.c_str());
  return std::nullopt;
}

std::string Alternatives(std::span<const std::string_view> values) {
  std::string text;
  for (const std::string_view value : values) text += (text.empty() ? "" : " or ") + std::string(value);
  return text;
}

}  // namespace

std::optional<std::string> CommandArguments::Value(std::string_view option) const {
  const auto found = values_.find(option);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

// Parse has refused values that do not read as whole numbers, so for an option in the rules'
// numbers nullopt means that it was not given.
std::optional<std::uint32_t> CommandArguments::Number(std::string_view option) const {
  const std::optional<std::string> value = Value(option);
  return value ? ReadWholeNumber(*value) : std::nullopt;
}

std::optional<CommandArguments> CommandArguments::Parse(std::string_view command,
                                                        std::span<const std::string> words,
                                                        const ArgumentRules& rules, platform::Platform& os) {
  CommandArguments parsed;
  bool switchesEnded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (switchesEnded || word.size() < 2 || word[0] != '-') {
      parsed.operands_.push_back(word);
      continue;
    }
    if (word == "--") {
      switchesEnded = true;
      continue;
    }
    // Without '=' this is npos, and substr then keeps the whole word. "--format=csv" gives the
    // name "--format"; "--json=1" fails the flag test below and is refused as unknown.
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    if (Contains(rules.flags, name) && equals == std::string::npos) {
      parsed.flags_.insert(name);
    } else if (Contains(rules.options, name)) {
      std::string value;
      if (equals != std::string::npos) {
        value = word.substr(equals + 1);
      } else if (i + 1 < words.size()) {
        // The next word is taken whatever it looks like: "--out --json" makes "--json" the value.
        value = words[++i];
      }
      // Every option names a path or a choice; an empty one would name the root or nothing.
      if (value.empty()) return Refuse(command, name + " needs a value");
      parsed.values_[name] = std::move(value);
    } else {
      return Refuse(command, "unknown switch " + word);
    }
  }
  for (const std::string_view option : rules.required)
    if (!parsed.values_.contains(option)) return Refuse(command, std::string(option) + " is needed");
  if (parsed.operands_.size() < rules.minOperands) return Refuse(command, "too few arguments");
  if (parsed.operands_.size() > rules.maxOperands) return Refuse(command, "too many arguments");
  for (const auto& [option, what] : rules.numbers) {
    const std::optional<std::string> value = parsed.Value(option);
    if (value && !ReadWholeNumber(*value))
      return Refuse(command, std::string(option) + " needs " + std::string(what) + ", not " + *value);
  }
  for (const OptionChoice& choice : rules.choices) {
    const std::optional<std::string> value = parsed.Value(choice.option);
    if (value && !Contains(choice.values, *value))
      return Refuse(
          command, "unknown " + std::string(choice.what) + " " + *value + ": " + Alternatives(choice.values));
  }
  if (rules.databases == DatabaseOperands::kNone) return parsed;

  const bool all =
      rules.databases == DatabaseOperands::kNamedOrAll ? parsed.Has("--all") : parsed.operands_.empty();
  // The two sides are equal when both stems and --all are given, or neither.
  if (rules.databases == DatabaseOperands::kNamedOrAll && all == !parsed.operands_.empty())
    return Refuse(command, "name the databases, or --all");
  std::vector<const KnownDatabase*> named;
  for (const std::string& stem : parsed.operands_) {
    const KnownDatabase* database = DatabaseNamed(stem, os);
    if (database == nullptr) return Refuse(command, "unknown database " + stem);
    named.push_back(database);
  }
  // Walking the table instead of the operands gives its order and drops repeats: "airport AIRPORT"
  // adds one database.
  for (const KnownDatabase& database : KnownDatabases())
    if (all || std::find(named.begin(), named.end(), &database) != named.end())
      parsed.databases_.push_back(&database);
  return parsed;
}

const KnownDatabase* DatabaseNamed(std::string_view name, platform::Platform& os) {
  return FindKnownDatabase(os.ToUpper(name));
}
