#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbtool/CommandContext.h"

// The switches a command accepts and how many operands it takes.
struct ArgumentRules {
  std::vector<std::string_view> flags = {};    // switches that stand alone, e.g. "--json"
  std::vector<std::string_view> options = {};  // switches followed by a value, e.g. "--out"
  std::vector<std::string_view> required = {};  // options that must be given
  std::size_t minOperands = 0;
  std::size_t maxOperands = static_cast<std::size_t>(-1);
  // Options whose value must be a whole number, each with what the number counts, for the
  // message that refuses another value ("a number of runs").
  std::vector<std::pair<std::string_view, std::string_view>> numbers = {};
};

// A command's words sorted into switches and operands.
class CommandArguments {
 public:
  bool Has(std::string_view flag) const { return flags_.contains(std::string(flag)); }
  // Returns the value of the last `option` given, or nullopt.
  std::optional<std::string> Value(std::string_view option) const;
  // Returns the value of the last `option` given, one of the rules' numbers, or nullopt.
  std::optional<std::uint32_t> Number(std::string_view option) const;
  const std::vector<std::string>& Operands() const { return operands_; }

  // Sorts `context.arguments` by `rules`: "--name VALUE" and "--name=VALUE" for options, "--"
  // ends the switches, a lone "-" is an operand. Returns nullopt, after a one-line message on
  // standard error, for an unknown switch, a missing or empty value, a missing option, a wrong
  // number of operands, or a number option whose value is not a whole number.
  static std::optional<CommandArguments> Parse(const CommandContext& context, const ArgumentRules& rules);

 private:
  std::set<std::string> flags_;
  std::map<std::string, std::string, std::less<>> values_;
  std::vector<std::string> operands_;
};
