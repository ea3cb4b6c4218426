#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Platform.h"

// An exchange file (.DEX) made in memory: its records back to back at one record size, and
// the header (ZelDexHeader) naming the database they change.
class DexFileWriter {
 public:
  DexFileWriter(std::string databaseName, std::int32_t recordSize);

  // Appends a copy of `record`, which holds the record size of bytes (a deletion already
  // marked as one, DeletionRecord.h).
  void Add(std::span<const std::byte> record);
  std::int32_t Count() const { return count_; }

  // Raises, naming `path`, 0x2000d "Invalid database name %s in %s" for a name the header
  // cannot hold, 0x2000c "Invalid header in %s" for records past 2^31 - 1 bytes.
  void CheckFits(const std::string& path) const;
  // Writes the header and the records to `path` through an output file (a temporary moved
  // into place when whole). Raises as CheckFits, then "Unable to open file %s" and "Unable to
  // write to %s" with the system's code.
  void Write(const std::string& path, platform::Platform& os) const;

 private:
  std::string databaseName_;
  std::int32_t recordSize_;
  std::int32_t count_ = 0;
  std::vector<std::byte> records_;
};
