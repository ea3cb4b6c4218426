/*
 * Collects records in a DexFileWriter, counts beside it those passed as deletions, and words both
 * counts for the line shown after writing.
 */
#include "dbtool/text/DexFileBuilder.h"

#include "dbtool/Directories.h"
#include "dbtool/text/NumberText.h"

DexFileBuilder::DexFileBuilder(const std::string& stem, std::int32_t recordSize)
    : writer_(stem + ".DBD", recordSize) {}

void DexFileBuilder::Add(std::span<const std::byte> record, Change change) {
  writer_.Add(record);
  // The count follows the caller's word and the record's bytes are not looked at, so the two must
  // agree.
  if (change == Change::kDelete) ++deletions_;
}

void DexFileBuilder::Write(const std::string& path, platform::Platform& os) const {
  // Nothing is made on disk for a file that cannot be written.
  writer_.CheckFits(path);
  MakeParentDirectories(path, os);
  writer_.Write(path, os);
}

std::string DexFileBuilder::Summary(const std::string& path) const {
  return "Wrote " + WithThousands(Count()) + (Count() == 1 ? " record (" : " records (") +
         WithThousands(deletions_) + (deletions_ == 1 ? " deletion) to " : " deletions) to ") + path;
}
