#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "DbLib/IndexKeys.h"
#include "DbLib/KeySort.h"
#include "DbLib/RecordKeyIndex.h"
#include "DbLib/RecordStore.h"
#include "DbLib/ZelDbHeader.h"
#include "DbLib/ZelDbRecord.h"
#include "DbLib/ZelDbTemplate.h"
#include "PodLib/FileImage.h"
#include "PodLib/OutputFile.h"
#include "platform/Pages.h"
#include "platform/Platform.h"

class IndexGen;
class IndexedRecords;
struct RecordFile;

// What ZelDb::Merge did with one DEX record; each has its own progress line.
enum class MergeChange { kAdded, kReplaced, kDeleted, kAlreadyDeleted };
// Told of each change ZelDb::Merge makes, right after its progress line: with the DEX record,
// or for kDeleted with the database record being removed (valid only during the call).
using MergeObserver = std::function<void(MergeChange change, const ZelDbRecord& record)>;

// One database (.DBD) or exchange file (.DEX) held whole in memory: its header, its template
// and its records, copied out of a FileImage so the image may be closed once Open returns.
// The database owns its header, records, keys and sort order. It is a façade: reading the
// file (RecordFileReader), holding the records (RecordStore), sorting keys (KeySort) and
// encoding index files (IndexFileWriter) each have their own unit; here are the lookups,
// the merge and the handles.
//
// Records are stored by slot (RecordStore); index keys live in one key table (IndexKeys).
// List order is slot order: a removal closes its gap before the call that made it returns.
// GetRecord and FindRecord hand out handles (ZelDbRecord) made on first asking, valid until
// their record is removed or the database is reset. Records appended by AddOrReplace are
// copies of another database's records and refer to that database's template, so that
// database must outlive this one.
//
// Key lookups on field 0 go through a hash index, built on first use and kept current by
// AddOrReplace, RemoveRecord and Merge; the non-const GetRecord drops it, since the caller
// may change a key through the returned record. A merge that finds none builds one of about
// just the DEX's keys, and drops it when it ends.
class ZelDb {
 public:
  explicit ZelDb(platform::Platform& os = platform::Default());
  ~ZelDb();
  ZelDb(const ZelDb&) = delete;
  ZelDb& operator=(const ZelDb&) = delete;

  // Releases the records, the header and the sort order; names and template stay.
  void Reset();
  // Loads the file in `image` as RecordFileReader::Read does, with the template `templatePath`
  // when given (for a file that does not lie where its name would lead). Raises what Read
  // raises; the database is then as it was.
  void Open(const FileImage& image, const std::string& templatePath = "");
  // The same with the template read from `templateImage`, for a database whose template lies
  // outside the search list (in a backup archive).
  void Open(const FileImage& image, const FileImage& templateImage);

  std::int32_t GetRecordCount() const {
    return static_cast<std::int32_t>(store_.SlotCount() - store_.RemovedCount());
  }
  // Returns the record at `position`; raises 0x20003 unless 0 <= position < GetRecordCount().
  const ZelDbRecord& GetRecord(std::int32_t position) const;
  ZelDbRecord& GetRecord(std::int32_t position);
  // Returns the first record, in list order, whose field `fieldIndex` matches the probe's:
  // over the whole width, except that a 'C' probe holding a NUL is compared up to and
  // including it. Returns null for a negative index; raises 0x2000a past the template's
  // fields, and 0x20005 "Assigning mismatched records" when the probe is too short to hold
  // the field.
  const ZelDbRecord* FindRecord(const ZelDbRecord& probe, std::int32_t fieldIndex);
  // The same two without a handle for each record reached, for a caller that reads every record
  // of a large database once: a view of the record at `position`, valid while the caller keeps
  // it and the record stays (raises as GetRecord does), and the position of the record
  // FindRecord finds, -1 for none.
  ZelDbRecord ViewRecord(std::int32_t position) const;
  std::int32_t FindPosition(const ZelDbRecord& probe, std::int32_t fieldIndex);
  // Takes this very record (by identity) out of the list and destroys it; later records
  // move up one place. A record not in the list changes nothing.
  void RemoveRecord(const ZelDbRecord& record);
  // Copies `record` over the record FindRecord finds ("Replacing record %s\n"), or appends a
  // copy ("Adding record %s\n") and updates the header's count; returns which it did. Raises
  // 0x20005 when the record sizes differ.
  MergeChange AddOrReplace(const ZelDbRecord& record, std::int32_t keyFieldIndex);
  // Applies every record of `dex` in order: a deletion (DeletionRecord.h) deletes the first
  // record of its key ("Deleting record %s\n", or "Record %s already deleted.\n"), any other
  // goes through AddOrReplace on field 0. `dex` is not changed. Costs O(n + m). `observer`,
  // when given, hears of each change.
  void Merge(const ZelDb& dex, const MergeObserver& observer = {});
  // Computes the sort order: ascending sort key as unsigned bytes, equal keys with the
  // higher position first. The records do not move.
  void Sort();
  // Writes the header and the records (in sort order when there is one) to `path` through a
  // temporary moved into place when complete. Raises "Unable to open file %s\n" with the
  // system's code when it cannot be created, "Unable to write to %s" when a write fails;
  // the file at `path` is then as it was. `leftovers` as for OutputFile::Create.
  void Write(const std::string& path, Leftovers leftovers = Leftovers::kKeep);
  // Returns the bytes Write would write now, writing nothing.
  std::vector<std::byte> MakeFile();
  // Takes each record's place in the order Write writes them now (the sort order, else list
  // order) as the position that index files point at and that equal keys sort by: the index
  // step then describes the file just written without reading it back. The records do not
  // move. A later change in the number of records drops it.
  void KeepWrittenPositions();
  // Brings a DEX's header and records to the template's record size. Raises 0x20004 for a DBD.
  void ExpandRecordSize();
  // Returns the record size when header and template agree; raises 0x20005 otherwise.
  std::int32_t CheckRecordSize() const;
  // Writes the index file `path` ("Creating index file %s\n"): each record's key from
  // `generator`, in sort order, without records whose sort key is empty or that `filterField`
  // ANDed with `filterMask` excludes (IndexFileWriter). The records keep their keys and the
  // database that sort order. Raises 0x20006 for a DEX, the generator's and IndexFileWriter's
  // errors, and Write's errors for the file. Temporaries of the file that an interrupted run
  // left are removed first.
  void CreateIndex(const std::string& path, const IndexGen& generator,
                   const std::optional<std::string>& filterField = std::nullopt, std::int32_t filterMask = 0);
  // Returns the bytes CreateIndex writes, the header stamped with `timeStamp`, writing nothing
  // and leaving the database's keys and sort order as they were. Raises as CreateIndex does
  // before it writes.
  platform::PageVector<std::byte> MakeIndexFile(const IndexGen& generator,
                                                const std::optional<std::string>& filterField,
                                                std::int32_t filterMask, std::int32_t timeStamp) const;

  // Tells whether this is an exchange file (.DEX); false before Open.
  bool IsDex() const { return header_ != nullptr && header_->IsDex(); }
  // Null before Open.
  const ZelDbHeader* GetHeader() const { return header_.get(); }
  const ZelDbTemplate& GetTemplate() const { return dbTemplate_; }
  const std::string& GetFileName() const { return fileName_; }
  const std::string& GetTemplatePath() const { return templatePath_; }
  // Entry i is the position of the record that comes i-th; empty until Sort.
  const std::vector<std::int32_t>& GetSortOrder() const { return sortOrder_; }

 private:
  // The slots' sort keys, bytes and positions as KeySort and IndexFileWriter read them: from a
  // key table, from a text field where the records hold it, or made as they are read.
  class Records;
  class SlotKeys;
  class FieldTexts;
  class MadeKeys;

  // Makes the database hold `file`, which RecordFileReader read.
  void Take(RecordFile file);
  std::size_t SlotCount() const { return store_.SlotCount(); }
  // Returns the slot of the record at `position`; raises 0x20003 unless 0 <= position < GetRecordCount().
  std::uint32_t SlotAt(std::int32_t position) const;
  // Returns this database as records lent out may change it: see the definition.
  ZelDb& Lender() const;
  // Returns the handle of `slot`, made on first asking.
  ZelDbRecord& Handle(std::uint32_t slot) const;
  // Returns a handle on `slot` that lives only as long as the caller keeps it; its key goes to `keys`.
  ZelDbRecord View(std::uint32_t slot, IndexKeys& keys) const;
  ZelDbRecord View(std::uint32_t slot) const { return View(slot, Lender().keys_); }
  // Returns the sort key of a slot without an index key: the text of field 0 up to its first
  // NUL, formatted into `scratch` when it is not the record's own bytes.
  std::string_view UnkeyedSortKey(std::uint32_t slot, std::string& scratch) const;

  // Returns the first slot matching `probe` on `fieldIndex` (FindRecord's rule), or RecordKeyIndex::kNone.
  std::uint32_t FindSlotOn(const ZelDbRecord& probe, std::int32_t fieldIndex);
  // Returns the slot of the first record matching `probe` on field 0, or RecordKeyIndex::kNone.
  std::uint32_t FindSlot(const ZelDbRecord& probe);
  // Returns the key index, building it when there is none. The template has a field 0.
  RecordKeyIndex& KeyIndex();
  // Builds a key index over the records whose key one of `dex`'s records may hold: every key a
  // merge of `dex` looks up, and few others. The template has a field 0.
  void IndexKeysOf(const ZelDb& dex);
  // Returns a new, empty key index with room for `keyCount` keys.
  RecordKeyIndex& NewKeyIndex(std::size_t keyCount);
  // Appends a copy of `record` ("Adding record %s\n"), keeping the index and header current.
  void Append(const ZelDbRecord& record);
  // Marks the slot removed and destroys its handle; CloseGaps() closes the gaps.
  void Vacate(std::uint32_t slot);
  // Closes the gaps Vacate left, moving keys and handles with their records; drops the key
  // index, whose slots then change, and the written positions.
  void CloseGaps();
  // Brings the header's count up to date and returns the header's bytes: what Write and
  // MakeFile put first.
  std::vector<std::byte> HeaderToWrite();
  // Returns the slot of the record that comes `position`-th in the written file: in sort order
  // when there is a current one, else in list order.
  std::uint32_t WrittenSlot(std::uint32_t position) const;
  // Returns the positions KeepWrittenPositions kept, an entry per slot; empty when there are none.
  std::span<const std::uint32_t> WrittenPositions() const;
  // Raises 0x20006 unless this is an open database: a DEX has no index files.
  void CheckIndexable() const;
  // MakeIndexFile, once CheckIndexable passed, with the keys made into `keys` and, when given,
  // the order they give into `order`, sorting with `sorter`.
  platform::PageVector<std::byte> IndexFileOf(const IndexGen& generator,
                                              const std::optional<std::string>& filterField,
                                              std::int32_t filterMask, std::int32_t timeStamp,
                                              IndexKeys& keys, std::vector<std::int32_t>* order,
                                              KeySort& sorter) const;
  // The index file of the keys that `records` gives, once made: sorted with `sorter`, the
  // order into `order` when given, then encoded.
  platform::PageVector<std::byte> IndexFileFrom(const IndexedRecords& records, const IndexGen& generator,
                                                const std::optional<std::string>& filterField,
                                                std::int32_t filterMask, std::int32_t timeStamp,
                                                std::vector<std::int32_t>* order, KeySort& sorter) const;

  platform::Platform& os_;
  std::string fileName_;
  std::string templatePath_;
  std::unique_ptr<ZelDbHeader> header_;
  ZelDbTemplate dbTemplate_;
  RecordStore store_;
  // Per slot, sized on first use: the handles made so far, and the records' index keys.
  std::vector<std::unique_ptr<ZelDbRecord>> handles_;
  IndexKeys keys_;
  std::vector<std::int32_t> sortOrder_;
  KeySort sorter_;  // what CreateIndex sorts with
  // Per slot, its position in the file last written (KeepWrittenPositions); used only while
  // it has an entry for every slot.
  platform::PageVector<std::uint32_t> writtenPositions_;
  // Over field 0 of the slots; built on first use. Slots whose record is too short for
  // field 0 are left out: no probe can match them.
  std::optional<RecordKeyIndex> keyIndex_;
};
