/*
 * Checks a record file's header and length by arithmetic alone, without reading a record.
 */
#include "DbLib/RecordFileLength.h"

bool IsImpossibleHeader(std::int64_t recordCount, std::int64_t recordSize) {
  return recordCount < 0 || recordSize < 0 || (recordCount > 0 && recordSize == 0) ||
         recordCount * recordSize > kMaxRecordBytes;
}

RecordsFit FitOf(std::int64_t recordCount, std::int64_t recordSize, std::int64_t bytesAfterHeader) {
  const std::int64_t computed = recordCount * recordSize;
  if (bytesAfterHeader == computed) return RecordsFit::kExact;
  // Testing the size first avoids a remainder by zero; 50 bytes for 3 records of 10 leave 20, two
  // whole records.
  if (bytesAfterHeader > computed && recordSize > 0 && (bytesAfterHeader - computed) % recordSize == 0)
    return RecordsFit::kWholeSurplus;
  return RecordsFit::kMismatch;
}
