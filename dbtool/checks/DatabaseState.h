#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MergeLib/KnownDatabases.h"
#include "platform/Platform.h"

// A file of the installation as status shows it.
struct FileFacts {
  std::string path;  // relative to the simulator directory, e.g. "SYSTEM\AIRPORT.POD"
  std::uint64_t size = 0;
  std::optional<std::int64_t> lastWriteTime;  // local wall-clock seconds since 1970; none when unreadable
};

// What the installation holds of one database: its archive, the backup kalvoreth made before
// the first merge, the loose files in DATABASE that shadow the archive and a .TMP left by an
// interrupted run. Read from disk by Inspect; nothing is changed.
struct DatabaseState {
  const KnownDatabase* database = nullptr;
  std::optional<FileFacts> archive;
  std::optional<std::int32_t> records;  // of the archive's database file, when it can be read
  std::string archiveProblem;           // why the archive or its database cannot be read; "" when it can
  std::optional<FileFacts> backup;
  std::vector<FileFacts> loose;  // in the order of the archive's files
  std::optional<FileFacts> leftover;

  // Reads the state of `database` under the simulator directory, which must be found.
  static DatabaseState Inspect(const KnownDatabase& database, platform::Platform& os);
};
