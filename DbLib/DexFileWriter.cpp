/*
 * Gathers records in one growing byte buffer; Write then builds the header from the running count
 * and sends header and buffer to an output file. The checks run before that file is created, so a
 * refused name or size leaves nothing behind.
 */
#include "DbLib/DexFileWriter.h"

#include <cassert>
#include <utility>

#include "DbLib/RecordFileLength.h"
#include "DbLib/ZelDexHeader.h"
#include "PodLib/OutputFile.h"
#include "common/Raise.h"

DexFileWriter::DexFileWriter(std::string databaseName, std::int32_t recordSize)
    : databaseName_(std::move(databaseName)), recordSize_(recordSize) {}

void DexFileWriter::Add(std::span<const std::byte> record) {
  assert(record.size() == static_cast<std::size_t>(recordSize_));
  records_.insert(records_.end(), record.begin(), record.end());
  ++count_;
}

void DexFileWriter::CheckFits(const std::string& path) const {
  if (!ZelDexHeader::HoldsName(databaseName_))
    RAISE(errors::kInvalidDatabaseName, "Invalid database name %s in %s", databaseName_.c_str(),
          path.c_str());
  // The total is tested, not the count: at 100 bytes a record, 21474836 records fit and one more
  // does not.
  if (records_.size() > static_cast<std::size_t>(kMaxRecordBytes))
    RAISE(errors::kInvalidHeader, "Invalid header in %s", path.c_str());
}

void DexFileWriter::Write(const std::string& path, platform::Platform& os) const {
  CheckFits(path);
  ZelDexHeader header;
  header.SetName(databaseName_);
  header.SetRecordSize(recordSize_);
  header.SetRecordCount(count_);
  OutputFile output(os);
  if (const platform::Status status = output.Create(path); status != platform::kOk)
    RAISE(status, "Unable to open file %s", path.c_str());
  output.Write(header.Bytes(0));
  output.Write(records_);
  // Must come last: an exception from either write skips it, so a partial file never takes the
  // place of `path`.
  output.Commit();
}
