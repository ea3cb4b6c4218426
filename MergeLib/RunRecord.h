#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What one run of kalvoreth did to one database over all its DEX files, as the merge counted
// it: records before the run's first DEX file of the database, after its last one, and the
// records added, replaced and deleted in between.
struct DatabaseChanges {
  std::string database;  // the stem, e.g. "AIRPORT"
  std::int64_t recordsBefore = 0;
  std::int64_t recordsAfter = 0;
  std::int64_t added = 0;
  std::int64_t replaced = 0;
  std::int64_t deleted = 0;
};

// How a run ended: every DEX file merged, stopped by an error, or not (yet): a run that is
// still going, or one that was killed or lost its power.
struct RunEnding {
  enum class Kind { kUnfinished, kMerged, kStopped };
  Kind kind = Kind::kUnfinished;
  std::uint32_t errorCode = 0;  // the error that stopped it, for kStopped

  // Returns "merged", "error 0x2000c" or "unfinished".
  std::string Text() const;
};

// The record the history keeps of one run of kalvoreth: when it began, how it was called, what
// it did to each database whose archive it replaced, and how it ended. Kept as a small text
// file of "key value" lines; DEX names are written with '%' and control characters as %XX, so
// that every name takes one line.
struct RunRecord {
  std::int64_t startedUtc = 0;             // seconds since 1970-01-01 00:00:00 UTC
  std::vector<std::string> switches;       // "-S", "-R", "-K", "-P" or "-PX"
  std::vector<std::string> dexFiles;       // as the command line or a list file names them
  std::vector<DatabaseChanges> databases;  // in the order their archives were first replaced
  RunEnding ending;

  // Adds `changes` of one DEX file to its database's entry, making the entry when it is the
  // database's first.
  void Add(const DatabaseChanges& changes);

  // Returns the record's text.
  std::string ToText() const;
  // Reads a record from the text that ToText wrote; nullopt for any other text.
  static std::optional<RunRecord> FromText(std::string_view text);
};
