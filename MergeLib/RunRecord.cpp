/*
 * Turns the record of a run into lines of text and reads it back. ToText writes the time,
 * switches, DEX names, database counts and ending; FromText cuts each line at its first space and
 * parses the value by its key. A value that cannot be read in full makes the whole record nullopt,
 * so a caller never gets part of one. Add folds the counts of successive DEX files into one entry
 * for each database.
 */
#include "MergeLib/RunRecord.h"

#include <algorithm>
#include <charconv>

#include "common/FormatText.h"

namespace {

constexpr std::string_view kErrorPrefix = "error 0x";

// Returns `name` with '%' and control characters as %XX, so that it takes one line.
std::string Escaped(std::string_view name) {
  std::string text;
  for (const char c : name) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test below 0x20; as
    // unsigned they stay unescaped.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '%') {
      // '%' itself becomes %25 and a newline %0A, so a '%' in the text always starts an escape.
      text += FormatText("%%%02X", byte);
    } else {
      text += c;
    }
  }
  return text;
}

// Reads a whole number in `base` that is all of `text`.
template <class Number>
std::optional<Number> ParseNumber(std::string_view text, int base = 10) {
  Number value{};
  const char* const end = text.data() + text.size();
  const auto [after, error] = std::from_chars(text.data(), end, value, base);
  // from_chars stops at the first character it cannot use, so 12x is caught by the end check, and
  // a value too large for Number by the error.
  if (text.empty() || error != std::errc() || after != end) return std::nullopt;
  return value;
}

// Returns what Escaped was given; nullopt for a '%' that is not followed by two hex digits.
std::optional<std::string> Unescaped(std::string_view text) {
  std::string name;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      name += text[i];
      continue;
    }
    // from_chars takes no sign for an unsigned number, so two characters are two hex digits.
    const std::optional<unsigned> byte =
        i + 2 < text.size() ? ParseNumber<unsigned>(text.substr(i + 1, 2), 16) : std::nullopt;
    if (!byte) return std::nullopt;
    name += static_cast<char>(*byte);
    // Moves to the second hex digit, and the loop's own step passes it: in %0Ab, i goes from 0 to
    // 2, then to 3 for the b.
    i += 2;
  }
  return name;
}

std::optional<RunEnding> ParseEnding(std::string_view text) {
  if (text == "merged") return RunEnding{RunEnding::Kind::kMerged};
  if (text == "unfinished") return RunEnding{RunEnding::Kind::kUnfinished};
  if (!text.starts_with(kErrorPrefix)) return std::nullopt;
  // from_chars does not accept a 0x in base 16, so the prefix is cut off first.
  const std::optional<std::uint32_t> code = ParseNumber<std::uint32_t>(text.substr(kErrorPrefix.size()), 16);
  if (!code) return std::nullopt;
  return RunEnding{RunEnding::Kind::kStopped, *code};
}

// Reads "STEM BEFORE AFTER ADDED REPLACED DELETED".
std::optional<DatabaseChanges> ParseDatabase(std::string_view text) {
  std::vector<std::string_view> words;
  // Running up to and including text.size() makes a trailing space yield an empty last word, which
  // the count of six then refuses.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (words.size() != 6 || words[0].empty()) return std::nullopt;
  DatabaseChanges changes{std::string(words[0])};
  // The order must match the one in which ToText writes the counts; words[0] is the name, so count
  // i is word i + 1.
  std::int64_t* const counts[] = {&changes.recordsBefore, &changes.recordsAfter, &changes.added,
                                  &changes.replaced, &changes.deleted};
  for (std::size_t i = 0; i < std::size(counts); ++i) {
    const std::optional<std::int64_t> count = ParseNumber<std::int64_t>(words[i + 1]);
    if (!count) return std::nullopt;
    *counts[i] = *count;
  }
  return changes;
}

}  // namespace

std::string RunEnding::Text() const {
  switch (kind) {
    case Kind::kMerged:
      return "merged";
    case Kind::kStopped:
      // The prefix is a string_view, so its length is passed along; ParseEnding looks for the same
      // constant.
      return FormatText("%.*s%x", static_cast<int>(kErrorPrefix.size()), kErrorPrefix.data(), errorCode);
    case Kind::kUnfinished:
      break;
  }
  return "unfinished";
}

void RunRecord::Add(const DatabaseChanges& changes) {
  const auto entry = std::find_if(databases.begin(), databases.end(),
                                  [&](const DatabaseChanges& known) { return known.database == changes.database; });
  if (entry == databases.end()) {
    databases.push_back(changes);
    return;
  }
  // recordsBefore keeps the first file's value. With 100 to 103 (3 added), then 103 to 102 (1
  // deleted), the entry reads 100 before, 102 after, 3 added, 1 deleted.
  entry->recordsAfter = changes.recordsAfter;
  entry->added += changes.added;
  entry->replaced += changes.replaced;
  entry->deleted += changes.deleted;
}

std::string RunRecord::ToText() const {
  // The casts make the arguments fit %lld, since int64_t is plain long on some platforms.
  std::string text = FormatText("time %lld\n", static_cast<long long>(startedUtc));
  for (const std::string& name : switches) text += "switch " + name + "\n";
  for (const std::string& name : dexFiles) text += "dex " + Escaped(name) + "\n";
  for (const DatabaseChanges& changes : databases) {
    text += FormatText("database %s %lld %lld %lld %lld %lld\n", changes.database.c_str(),
                       static_cast<long long>(changes.recordsBefore), static_cast<long long>(changes.recordsAfter),
                       static_cast<long long>(changes.added), static_cast<long long>(changes.replaced),
                       static_cast<long long>(changes.deleted));
  }
  return text + "ending " + ending.Text() + "\n";
}

std::optional<RunRecord> RunRecord::FromText(std::string_view text) {
  RunRecord record;
  bool hasTime = false;
  bool hasEnding = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // a record ends every line
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, space);
    // Everything after the first space is the value, so a DEX name that contains spaces comes back
    // whole.
    const std::string_view value = line.substr(space + 1);
    // A second time line fails this test and ends in the last branch, which refuses the record;
    // ending works the same way.
    if (key == "time" && !hasTime) {
      const std::optional<std::int64_t> time = ParseNumber<std::int64_t>(value);
      if (!time) return std::nullopt;
      record.startedUtc = *time;
      hasTime = true;
    } else if (key == "switch" && !value.empty()) {
      record.switches.emplace_back(value);
    } else if (key == "dex") {
      std::optional<std::string> name = Unescaped(value);
      if (!name) return std::nullopt;
      record.dexFiles.push_back(std::move(*name));
    } else if (key == "database") {
      const std::optional<DatabaseChanges> changes = ParseDatabase(value);
      if (!changes) return std::nullopt;
      record.databases.push_back(*changes);
    } else if (key == "ending" && !hasEnding) {
      const std::optional<RunEnding> ending = ParseEnding(value);
      if (!ending) return std::nullopt;
      record.ending = *ending;
      hasEnding = true;
    } else {
      return std::nullopt;
    }
  }
  // Without this check, a text cut off between two lines could pass with the default time 0 or the
  // default ending.
  if (!hasTime || !hasEnding) return std::nullopt;
  return record;
}
