/*
 * Collects records in one byte buffer and writes them out behind a header that gives their size
 * and count. Write checks the name and the total size before it touches the disk, so a refusal
 * there leaves no folder or file behind. It keeps the records, so Summary can report the same
 * counts afterwards.
 */
#include "dbtool/DexFileBuilder.h"

#include <cassert>
#include <limits>

#include "DbLib/ZelDexHeader.h"
#include "PodLib/OutputFile.h"
#include "common/Raise.h"
#include "dbtool/Directories.h"
#include "dbtool/NumberText.h"

DexFileBuilder::DexFileBuilder(const std::string& stem, std::int32_t recordSize)
    : databaseName_(stem + ".DBD"), recordSize_(recordSize) {}

void DexFileBuilder::Add(std::span<const std::byte> record, Change change) {
  // A record of another size would shift all the records after it in the file.
  assert(record.size() == static_cast<std::size_t>(recordSize_));
  records_.insert(records_.end(), record.begin(), record.end());
  ++count_;
  if (change == Change::kDelete) ++deletions_;
}

void DexFileBuilder::Write(const std::string& path, platform::Platform& os) const {
  if (!ZelDexHeader::HoldsName(databaseName_))
    RAISE(errors::kInvalidDatabaseName, "Invalid database name %s in %s", databaseName_.c_str(), path.c_str());
  // Limits the bytes of all records together, not their count: at 1,000 bytes each, 2,147,483
  // records pass and one more is refused.
  if (records_.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    RAISE(errors::kInvalidHeader, "Invalid header in %s", path.c_str());
  ZelDexHeader header;
  header.SetName(databaseName_);
  header.SetRecordSize(recordSize_);
  header.SetRecordCount(count_);

  MakeParentDirectories(path, os);
  OutputFile output(os);
  if (const platform::Status status = output.Create(path); status != platform::kOk)
    RAISE(status, "Unable to open file %s", path.c_str());
  output.Write(header.Bytes(0));
  output.Write(records_);
  output.Commit();
}

std::string DexFileBuilder::Summary(const std::string& path) const {
  return "Wrote " + WithThousands(count_) + (count_ == 1 ? " record (" : " records (") + WithThousands(deletions_) +
         (deletions_ == 1 ? " deletion) to " : " deletions) to ") + path;
}
