#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DbLib/RecordKeyIndex.h"
#include "DbLib/ZelDbHeader.h"
#include "DbLib/ZelDbRecord.h"
#include "DbLib/ZelDbTemplate.h"
#include "PodLib/FileImage.h"
#include "platform/Platform.h"

class IndexGen;

// One database (.DBD) or exchange file (.DEX) held whole in memory: its header, its template
// and its records, copied out of a FileImage so the image may be closed once Open returns.
// The database owns its header, records and sort order. Records appended by AddOrReplace are
// copies of another database's records and refer to that database's template, so that
// database must outlive this one. Records are destroyed before the template.
//
// Key lookups on field 0 go through a hash index, built on first use and kept current by
// AddOrReplace, RemoveRecord and Merge; the non-const GetRecord drops it, since the caller
// may change a key through the returned record.
class ZelDb {
 public:
  explicit ZelDb(platform::Platform& os = platform::Default());
  ~ZelDb();
  ZelDb(const ZelDb&) = delete;
  ZelDb& operator=(const ZelDb&) = delete;

  // Releases the records, the header and the sort order; names and template stay.
  void Reset();
  // Loads the file in `image`: the header chosen by the extension, the template it names and
  // one record per header record count. Raises 0x20001 for another extension, 0x20002 for a
  // length that disagrees with the header (also an image shorter than its header), 0x2000c
  // for an impossible header, 0x2000d for a DEX naming no plain file, and what the template's
  // Load raises.
  void Open(const FileImage& image);

  std::int32_t GetRecordCount() const { return static_cast<std::int32_t>(records_.size() - removedCount_); }
  // Returns the record at `position`; raises 0x20003 unless 0 <= position < GetRecordCount().
  const ZelDbRecord& GetRecord(std::int32_t position) const;
  ZelDbRecord& GetRecord(std::int32_t position);
  // Returns the first record, in list order, whose field `fieldIndex` matches the probe's:
  // over the whole width, except that a 'C' probe holding a NUL is compared up to and
  // including it. Returns null for a negative index; raises 0x2000a past the template's
  // fields, and 0x20005 "Assigning mismatched records" when the probe is too short to hold
  // the field.
  const ZelDbRecord* FindRecord(const ZelDbRecord& probe, std::int32_t fieldIndex);
  // Takes this very record (by identity) out of the list and destroys it; later records
  // move up one place. A record not in the list changes nothing.
  void RemoveRecord(const ZelDbRecord& record);
  // Copies `record` over the record FindRecord finds ("Replacing record %s\n"), or appends a
  // copy ("Adding record %s\n") and updates the header's count. Raises 0x20005 when the
  // record sizes differ.
  void AddOrReplace(const ZelDbRecord& record, std::int32_t keyFieldIndex);
  // Applies every record of `dex` in order: a record whose first byte is '*' deletes the
  // first record of its key ("Deleting record %s\n", or "Record %s already deleted.\n"),
  // any other goes through AddOrReplace on field 0. `dex` is not changed. Costs O(n + m).
  void Merge(const ZelDb& dex);
  // Computes the sort order: ascending sort key as unsigned bytes, equal keys with the
  // higher position first. The records do not move.
  void Sort();
  // Writes the header and the records (in sort order when there is one) to `path` through a
  // temporary moved into place when complete. Raises "Unable to open file %s\n" with the
  // system's code when it cannot be created, "Unable to write to %s" when a write fails;
  // the file at `path` is then as it was.
  void Write(const std::string& path);
  // Brings a DEX's header and records to the template's record size. Raises 0x20004 for a DBD.
  void ExpandRecordSize();
  // Returns the record size when header and template agree; raises 0x20005 otherwise.
  std::int32_t CheckRecordSize() const;
  // Writes the index file DATABASE\<fileName> under the simulator directory: each record's
  // key from `generator`, in sort order, without records whose sort key is empty or that
  // `filterField` ANDed with `filterMask` excludes. Raises 0x20006 for a DEX, the generator's
  // and template's errors, and Write's errors for the file.
  void CreateIndex(const std::string& fileName, const IndexGen& generator,
                   const std::optional<std::string>& filterField = std::nullopt, std::int32_t filterMask = 0);
  // Returns the bytes CreateIndex writes, the header stamped with `timeStamp`, writing nothing.
  // Raises as CreateIndex does before it writes.
  std::vector<std::byte> MakeIndexFile(const IndexGen& generator, const std::optional<std::string>& filterField,
                                       std::int32_t filterMask, std::int32_t timeStamp);

  // Null before Open.
  const ZelDbHeader* GetHeader() const { return header_.get(); }
  const ZelDbTemplate& GetTemplate() const { return dbTemplate_; }
  const std::string& GetFileName() const { return fileName_; }
  const std::string& GetTemplatePath() const { return templatePath_; }
  // Entry i is the position of the record that comes i-th; empty until Sort.
  const std::vector<std::int32_t>& GetSortOrder() const { return sortOrder_; }

 private:
  // Returns the first record matching `probe` on `fieldIndex` (FindRecord's rule), or null.
  ZelDbRecord* FindMutable(const ZelDbRecord& probe, std::int32_t fieldIndex);
  // Returns the slot of the first record matching `probe` on field 0, or RecordKeyIndex::kNone.
  std::uint32_t FindSlot(const ZelDbRecord& probe);
  // Returns the key index, building it when there is none. The template has a field 0.
  RecordKeyIndex& KeyIndex();
  // Returns the slot of this very record, or RecordKeyIndex::kNone.
  std::uint32_t SlotOf(const ZelDbRecord& record);
  // Appends a copy of `record` ("Adding record %s\n"), keeping the index and header current.
  void Append(const ZelDbRecord& record);
  // Empties the slot and destroys its record; Compact() closes the gaps.
  void Vacate(std::uint32_t slot);
  // Closes the gaps Vacate left, before anything that counts positions; drops the key index,
  // whose slots then change. Logically const: the records and their order stay.
  void Compact() const;
  // The body of Write, over the records already in output order.
  void WriteFile(const std::string& path, const std::vector<std::byte>& header,
                 const std::vector<const ZelDbRecord*>& records);

  platform::Platform& os_;
  std::string fileName_;
  std::string templatePath_;
  std::unique_ptr<ZelDbHeader> header_;
  ZelDbTemplate dbTemplate_;
  std::vector<std::int32_t> sortOrder_;
  // In list order. A removal empties its slot instead of moving every later record; the
  // gaps (removedCount_ of them) are closed by the next access by position.
  mutable std::vector<std::unique_ptr<ZelDbRecord>> records_;
  mutable std::size_t removedCount_ = 0;
  // Over field 0 of the slots; built on first use. Slots whose record is too short for
  // field 0 are left out: no probe can match them.
  mutable std::optional<RecordKeyIndex> keyIndex_;
};
