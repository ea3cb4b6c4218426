#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Pages.h"
#include "platform/Platform.h"

class ZelDb;

// How one index key generator is made from the database's field names.
struct GeneratorDefinition {
  enum class Kind { kField, kMulti, kLatLon, kAica };
  Kind kind;
  const char* firstField = nullptr;   // the field, the first joined field, or the latitude
  const char* secondField = nullptr;  // the second joined field, or the longitude
};

// One index file: its name in DATABASE, the generator (a position in the step's list) and
// an optional filter on a flag field.
struct IndexFileDefinition {
  const char* fileName;
  int generator;
  const char* filterField = nullptr;
  std::int32_t filterMask = 0;
};

// Everything that one database's index step does; its database is the KnownDatabase that
// names the step.
struct IndexStep {
  const char* progressLine;
  std::vector<GeneratorDefinition> generators;
  std::vector<IndexFileDefinition> files;
};

// Prints the step's progress line, makes every generator before the first file, then writes
// each index file of `database` into DATABASE in order through `os`, as ZelDb::CreateIndex
// would; the database is left as it was. It holds the step's database file as written: read
// back, or the database just written with its positions kept (ZelDb::KeepWrittenPositions).
void RebuildIndex(const IndexStep& step, const ZelDb& database, platform::Platform& os);

// One index file as the step would write it.
struct IndexFileImage {
  std::string fileName;  // in DATABASE, e.g. "AIRPORT.DBI"
  platform::PageVector<std::byte> bytes;
};
// Hands `take` each index file of `step` for `database` in turn, as RebuildIndex would write it
// now, the headers stamped with `timeStamp`; `take` may keep the bytes, which are dropped
// otherwise when it returns, so that only one file is held at a time. Writes nothing and leaves the database as it was. Raises what RebuildIndex
// raises before it writes; a template that lacks a generator's field raises before the first
// file.
void ForEachIndexFile(const IndexStep& step, const ZelDb& database, std::int32_t timeStamp,
                      const std::function<void(IndexFileImage& file)>& take);
// Returns every index file of `step` for `database` as ForEachIndexFile makes them.
std::vector<IndexFileImage> MakeIndexFiles(const IndexStep& step, const ZelDb& database,
                                           std::int32_t timeStamp);
