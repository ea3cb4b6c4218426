#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "DbLib/DexFileWriter.h"
#include "platform/Platform.h"

// A DEX file being made from a database's records (DexFileWriter), with the header naming
// their database "<STEM>.DBD" (the file name the merge looks for in DATABASE, whatever name
// the database's own header holds), and the count of deletions among them for the summary.
class DexFileBuilder {
 public:
  // What a record added does to the database, for the count of deletions.
  enum class Change { kPut, kDelete };

  DexFileBuilder(const std::string& stem, std::int32_t recordSize);

  // Appends a copy of `record`, which holds the record size of bytes (a deletion already
  // marked as one).
  void Add(std::span<const std::byte> record, Change change);
  std::int32_t Count() const { return writer_.Count(); }

  // Writes the file to `path` as DexFileWriter::Write does, making the folders on the way
  // when missing; raises as that does, and "Unable to create %s" with the system's code.
  void Write(const std::string& path, platform::Platform& os) const;
  // Returns the line that tells what Write wrote to `path`: "Wrote 38 records (2 deletions) to
  // AIRPORT.DEX".
  std::string Summary(const std::string& path) const;

 private:
  DexFileWriter writer_;
  std::int32_t deletions_ = 0;
};
