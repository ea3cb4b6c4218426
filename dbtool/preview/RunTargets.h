#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Platform.h"

// The database each DEX file of one run merges into, read from the files before the run
// begins: a preview need keep a database in memory only while a file still to come merges into
// it. A file that cannot be read beforehand counts as merging into every database; the run
// reports why it cannot be read when it reaches it.
class RunTargets {
 public:
  // Reads `dexFiles`, the run's DEX files in order. Needs the installation's archives open, for
  // the templates the files name.
  RunTargets(std::span<const std::string> dexFiles, platform::Platform& os);

  // Tells whether a file after file `index` (from 0) merges, or may merge, into database file
  // `relativePath` (DATABASE\AIRPORT.DBD, in any case).
  bool MergedIntoAfter(std::size_t index, const std::string& relativePath) const;

 private:
  platform::Platform& os_;
  // Per file, the upper-case path of its database; none for a file that could not be read.
  std::vector<std::optional<std::string>> targets_;
};
