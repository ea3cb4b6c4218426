#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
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

// One database's index step, its files begun before they are written: from the moment the
// object exists they are made on threads of their own from `database`, which must not change
// until the object goes (it may be written meanwhile). Write prints the step's progress line,
// then writes each index file into DATABASE in order through `os`, as ZelDb::CreateIndex would.
// The lines, files and errors are those of making and writing the files one after another as
// Write is called: a template that lacks a generator's field raises after the progress line,
// before the first file. `database` holds the step's database file as written, or as it is
// about to be: read back, or the merged database with its positions kept
// (ZelDb::KeepWrittenPositions). Every file's header bears `timeStamp`.
class IndexRebuild {
 public:
  IndexRebuild(const IndexStep& step, const ZelDb& database, std::int32_t timeStamp, platform::Platform& os);
  // Waits for the files being made; those not begun are not made.
  ~IndexRebuild();
  IndexRebuild(const IndexRebuild&) = delete;
  IndexRebuild& operator=(const IndexRebuild&) = delete;

  // Once, when the database file is written.
  void Write();

 private:
  struct Making;

  const IndexStep& step_;
  platform::Platform& os_;
  std::unique_ptr<Making> making_;  // null when a generator could not be made
  std::exception_ptr notMade_;      // what making the generators raised
};

// Begins the index step of `merged`, the merged database about to be written: its positions in
// the file are kept (ZelDb::KeepWrittenPositions), then its files are made from them.
std::unique_ptr<IndexRebuild> BeginIndexRebuild(const IndexStep& step, ZelDb& merged, std::int32_t timeStamp,
                                                platform::Platform& os);

// One index file as the step would write it.
struct IndexFileImage {
  std::string fileName;  // in DATABASE, e.g. "AIRPORT.DBI"
  platform::PageVector<std::byte> bytes;
};
// Hands `take` each index file of `step` for `database` in turn, as IndexRebuild would write it
// now, the headers stamped with `timeStamp`; `take` may keep the bytes, which are dropped
// otherwise when it returns, so that only one file is held at a time. Writes nothing and leaves
// the database as it was. Raises what IndexRebuild raises before it writes; a template that
// lacks a generator's field raises before the first file.
void ForEachIndexFile(const IndexStep& step, const ZelDb& database, std::int32_t timeStamp,
                      const std::function<void(IndexFileImage& file)>& take);
// Returns every index file of `step` for `database` as ForEachIndexFile makes them.
std::vector<IndexFileImage> MakeIndexFiles(const IndexStep& step, const ZelDb& database,
                                           std::int32_t timeStamp);
