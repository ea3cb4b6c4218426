#pragma once

#include <cstdint>

// How the bytes after a record file's header compare with the records its header counts.
enum class RecordsFit {
  kExact,
  // More bytes, in whole records of the header's size: the records past the count are ignored.
  kWholeSurplus,
  // Any other length: the file cannot be read.
  kMismatch,
};

// Tells whether a header's record count and size would make a reader read or allocate without
// bound: either negative, a count above 0 with a size of 0, or records past 2^31 - 1 bytes.
bool IsImpossibleHeader(std::int64_t recordCount, std::int64_t recordSize);

// Compares `bytesAfterHeader` with `recordCount` records of `recordSize` bytes, which
// IsImpossibleHeader accepts.
RecordsFit FitOf(std::int64_t recordCount, std::int64_t recordSize, std::int64_t bytesAfterHeader);

// The most bytes a database's records may take, in the file or in memory.
inline constexpr std::int64_t kMaxRecordBytes = 0x7FFF'FFFF;
