#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "DbLib/KeySort.h"
#include "DbLib/ZelDbTemplate.h"
#include "platform/Pages.h"
#include "platform/Platform.h"

class IndexGen;

// The records an index file describes, by slot: their sort keys, bytes and positions.
class IndexedRecords : public SortKeySource {
 public:
  virtual std::span<const std::byte> BytesOf(std::uint32_t slot) const = 0;
};

// Encodes an index file (.DBI, laid out in DbiFormat.h) from a database's records in sort
// order: the entries, each the key cut or zero-padded to the generator's width and the
// record's offset in the database file, then the header that counts them. Records with an
// empty sort key, or that the filter field ANDed with the mask leaves out, get no entry.
class IndexFileWriter {
 public:
  // Takes the generator's name and width and the filter, `filterField` of `dbTemplate` when
  // given. Raises 0x2000a for a filter field the template lacks, 0x2000b "Invalid file" for a
  // text filter field at the record's end (it cannot hold its one byte) or a key width below
  // 0 or too large for an entry.
  IndexFileWriter(const ZelDbTemplate& dbTemplate, const IndexGen& generator,
                  const std::optional<std::string>& filterField, std::int32_t filterMask);

  // Returns the file for `sorted` (KeySort's order of `records`' slots), for a database file
  // of `recordSize`-byte records at `positions` (an entry per slot, else each slot at its own),
  // the header stamped with `timeStamp`.
  platform::PageVector<std::byte> Encode(std::span<const KeySort::Item> sorted, const IndexedRecords& records,
                                         std::span<const std::uint32_t> positions, std::int32_t recordSize,
                                         std::int32_t timeStamp) const;

 private:
  // Tells whether the filter, which there is, leaves `record` out.
  bool Excludes(std::span<const std::byte> record) const;

  const ZelDbTemplateEntry* filter_ = nullptr;  // null: every record has an entry
  std::int32_t filterMask_;
  std::string keyName_;
  std::int32_t keyWidth_;
};

// Writes the encoded index file `file` to `path` through a temporary moved into place when
// complete, removing first the temporaries of it that an interrupted run left. Raises "Unable
// to open file %s\n" with the system's code when it cannot be created, "Unable to write to %s"
// when a write fails; the file at `path` is then as it was.
void WriteIndexFile(const std::string& path, std::span<const std::byte> file, platform::Platform& os);
