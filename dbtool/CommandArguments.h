#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MergeLib/KnownDatabases.h"
#include "platform/Platform.h"

// Whether a command's operands name databases by their stems ("airport", "WAYPOINT").
enum class DatabaseOperands {
  kNone,          // the operands are something else, or there are none
  kNamedElseAll,  // STEM...; all eight when none is named
  kNamedOrAll,    // STEM... or --all (a flag of the command), never both nor neither
};

// Returns the database named `name`, its stem in any case ("airport", "WAYPOINT"), or null.
const KnownDatabase* DatabaseNamed(std::string_view name, platform::Platform& os);

// An option whose value must be one of a few words, with what the value names for the message
// that refuses another ("unknown format xml: csv or json").
struct OptionChoice {
  std::string_view option;
  std::string_view what;
  std::vector<std::string_view> values;
};

// The switches a command accepts and how many operands it takes.
struct ArgumentRules {
  std::vector<std::string_view> flags = {};     // switches that stand alone, e.g. "--json"
  std::vector<std::string_view> options = {};   // switches followed by a value, e.g. "--out"
  std::vector<std::string_view> required = {};  // options that must be given
  std::size_t minOperands = 0;
  std::size_t maxOperands = static_cast<std::size_t>(-1);
  // Options whose value must be a whole number, each with what the number counts, for the
  // message that refuses another value ("a number of runs").
  std::vector<std::pair<std::string_view, std::string_view>> numbers = {};
  std::vector<OptionChoice> choices = {};
  DatabaseOperands databases = DatabaseOperands::kNone;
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
  // Returns the databases that the operands choose, in the order in which their archives are
  // searched and each once; empty unless the rules' operands name databases.
  const std::vector<const KnownDatabase*>& Databases() const { return databases_; }

  // Sorts the words of `command` by `rules`: "--name VALUE" and "--name=VALUE" for options,
  // "--" ends the switches, a lone "-" is an operand. Returns nullopt, after a one-line message
  // on standard error, for an unknown switch, a missing or empty value, a missing option, a
  // wrong number of operands, a number or choice option with another value, or operands that
  // do not choose databases as the rules ask (an unknown stem; for kNamedOrAll, both or neither
  // of stems and --all).
  static std::optional<CommandArguments> Parse(std::string_view command, std::span<const std::string> words,
                                               const ArgumentRules& rules, platform::Platform& os);

 private:
  std::set<std::string> flags_;
  std::map<std::string, std::string, std::less<>> values_;
  std::vector<std::string> operands_;
  std::vector<const KnownDatabase*> databases_;
};
