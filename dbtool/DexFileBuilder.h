#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Platform.h"

// A DEX file being made in memory: its records, back to back at the template's record size,
// and the header naming their database "<STEM>.DBD" (the file name the merge looks for in
// DATABASE, whatever name the database's own header holds).
class DexFileBuilder {
 public:
  // What a record added does to the database, for the count of deletions.
  enum class Change { kPut, kDelete };

  DexFileBuilder(const std::string& stem, std::int32_t recordSize);

  // Appends a copy of `record`, which holds the record size of bytes (a deletion already
  // marked as one).
  void Add(std::span<const std::byte> record, Change change);
  std::int32_t Count() const { return count_; }

  // Writes the header and the records to `path` through an output file (a temporary moved
  // into place when whole), making the folders on the way when missing. Raises 0x2000d
  // "Invalid database name %s in %s" for a name that does not fit the header, 0x2000c
  // "Invalid header in %s" for records past 2^31 - 1 bytes, "Unable to create %s", "Unable to
  // open file %s" and "Unable to write to %s" with the system's code.
  void Write(const std::string& path, platform::Platform& os) const;
  // Returns the line that tells what Write wrote to `path`: "Wrote 38 records (2 deletions) to
  // AIRPORT.DEX".
  std::string Summary(const std::string& path) const;

 private:
  std::string databaseName_;
  std::int32_t recordSize_;
  std::int32_t count_ = 0;
  std::int32_t deletions_ = 0;
  std::vector<std::byte> records_;
};
