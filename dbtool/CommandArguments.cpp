#include "dbtool/CommandArguments.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "dbtool/NumberText.h"

namespace {

bool Contains(const std::vector<std::string_view>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::nullopt_t Refuse(const CommandContext& context, const std::string& what) {
  std::fprintf(stderr, "kalvoreth-db %s: %s\n", context.command.c_str(), what.c_str());
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CommandArguments::Value(std::string_view option) const {
  const auto found = values_.find(option);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::uint32_t> CommandArguments::Number(std::string_view option) const {
  const std::optional<std::string> value = Value(option);
  return value ? ReadWholeNumber(*value) : std::nullopt;
}

std::optional<CommandArguments> CommandArguments::Parse(const CommandContext& context, const ArgumentRules& rules) {
  CommandArguments parsed;
  const std::vector<std::string>& words = context.arguments;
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
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    if (Contains(rules.flags, name) && equals == std::string::npos) {
      parsed.flags_.insert(name);
    } else if (Contains(rules.options, name)) {
      std::string value;
      if (equals != std::string::npos) {
        value = word.substr(equals + 1);
      } else if (i + 1 < words.size()) {
        value = words[++i];
      }
      // Every option names a path or a choice; an empty one would name the root or nothing.
      if (value.empty()) return Refuse(context, name + " needs a value");
      parsed.values_[name] = std::move(value);
    } else {
      return Refuse(context, "unknown switch " + word);
    }
  }
  for (const std::string_view option : rules.required)
    if (!parsed.values_.contains(option)) return Refuse(context, std::string(option) + " is needed");
  if (parsed.operands_.size() < rules.minOperands) return Refuse(context, "too few arguments");
  if (parsed.operands_.size() > rules.maxOperands) return Refuse(context, "too many arguments");
  for (const auto& [option, what] : rules.numbers) {
    const std::optional<std::string> value = parsed.Value(option);
    if (value && !ReadWholeNumber(*value))
      return Refuse(context, std::string(option) + " needs " + std::string(what) + ", not " + *value);
  }
  return parsed;
}
