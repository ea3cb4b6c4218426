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
#include "DbLib/RecordKeyIndex.h"
#include "DbLib/ZelDbHeader.h"
#include "DbLib/ZelDbRecord.h"
#include "DbLib/ZelDbTemplate.h"
#include "PodLib/FileImage.h"
#include "PodLib/OutputFile.h"
#include "platform/Pages.h"
#include "platform/Platform.h"

class IndexGen;

// What ZelDb::Merge did with one DEX record; each has its own progress line.
enum class MergeChange { kAdded, kReplaced, kDeleted, kAlreadyDeleted };
// Told of each change ZelDb::Merge makes, right after its progress line: with the DEX record,
// or for kDeleted with the database record being removed (valid only during the call).
using MergeObserver = std::function<void(MergeChange change, const ZelDbRecord& record)>;

// One database (.DBD) or exchange file (.DEX) held whole in memory: its header, its template
// and its records, copied out of a FileImage so the image may be closed once Open returns.
// The database owns its header, records, keys and sort order.
//
// Records are stored by slot, without a heap block of their own: the file's records back to
// back in one buffer (copied once by Open), then appended records in a second, block-wise
// buffer whose bytes never move. Index keys live in one key table (IndexKeys).
// List order is slot order; a removal leaves a gap that the next access by position closes.
// GetRecord and FindRecord hand out handles (ZelDbRecord) made on first asking, valid until
// their record is removed or the database is reset. Records appended by AddOrReplace are
// copies of another database's records and refer to that database's template, so that
// database must outlive this one.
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
  // Loads the file in `image`: the header chosen by the extension, the template it names (or
  // `templatePath` when given, for a file that does not lie where its name would lead) and
  // one record per header record count. Raises 0x20001 for another extension, 0x20002 for a
  // length that disagrees with the header (also an image shorter than its header), 0x2000c
  // for an impossible header, 0x2000d for a DEX naming no plain file, and what the template's
  // Load raises.
  void Open(const FileImage& image, const std::string& templatePath = "");
  // The same with the template read from `templateImage`, for a database whose template lies
  // outside the search list (in a backup archive). Raises as Open and LoadFromBytes do.
  void Open(const FileImage& image, const FileImage& templateImage);

  std::int32_t GetRecordCount() const { return static_cast<std::int32_t>(SlotCount() - removedCount_); }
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
  // copy ("Adding record %s\n") and updates the header's count; returns which it did. Raises
  // 0x20005 when the record sizes differ.
  MergeChange AddOrReplace(const ZelDbRecord& record, std::int32_t keyFieldIndex);
  // Applies every record of `dex` in order: a record whose first byte is '*' deletes the
  // first record of its key ("Deleting record %s\n", or "Record %s already deleted.\n"),
  // any other goes through AddOrReplace on field 0. `dex` is not changed. Costs O(n + m).
  // `observer`, when given, hears of each change.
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
  // Writes the index file DATABASE\<fileName> under the simulator directory: each record's
  // key from `generator`, in sort order, without records whose sort key is empty or that
  // `filterField` ANDed with `filterMask` excludes. The records keep their keys and the
  // database that sort order. Raises 0x20006 for a DEX, the generator's and template's
  // errors, and Write's errors for the file. Temporaries of the file that an interrupted run
  // left are removed first.
  void CreateIndex(const std::string& fileName, const IndexGen& generator,
                   const std::optional<std::string>& filterField = std::nullopt, std::int32_t filterMask = 0);
  // Returns the bytes CreateIndex writes, the header stamped with `timeStamp`, writing nothing
  // and leaving the database's keys and sort order as they were. Raises as CreateIndex does
  // before it writes.
  platform::PageVector<std::byte> MakeIndexFile(const IndexGen& generator,
                                                const std::optional<std::string>& filterField,
                                                std::int32_t filterMask, std::int32_t timeStamp) const;

  // Null before Open.
  const ZelDbHeader* GetHeader() const { return header_.get(); }
  const ZelDbTemplate& GetTemplate() const { return dbTemplate_; }
  const std::string& GetFileName() const { return fileName_; }
  const std::string& GetTemplatePath() const { return templatePath_; }
  // Entry i is the position of the record that comes i-th; empty until Sort.
  const std::vector<std::int32_t>& GetSortOrder() const { return sortOrder_; }

  // How many leading bytes of a sort key Sort orders by before it reads whole keys.
  static constexpr std::size_t kPrefixLength = 8;

 private:
  // One record in Sort: the first kPrefixLength bytes of its sort key (big-endian, zero-padded),
  // its slot, and its key's length.
  struct SortItem {
    std::uint64_t prefix;
    std::uint32_t slot;
    std::uint32_t length;
  };

  // Where one appended record's bytes lie, and the template they keep referring to.
  struct AppendedRecord {
    std::byte* bytes;
    std::size_t size;
    const ZelDbTemplate* dbTemplate;
  };
  // Open's first part: resets, names the database after `image` and reads its header. Returns
  // the header's size in bytes.
  std::size_t ReadHeader(const FileImage& image);
  // Open's last part, once the template is loaded: takes the records after the header from
  // `bytes`, the whole file.
  void ReadRecords(std::span<const std::byte> bytes, std::size_t headerSize);
  std::size_t SlotCount() const { return fileRecordCount_ + appended_.size(); }
  std::span<std::byte> SlotBytes(std::uint32_t slot) const;
  const ZelDbTemplate& SlotTemplate(std::uint32_t slot) const;
  bool IsRemoved(std::uint32_t slot) const { return slot < removed_.size() && removed_[slot]; }
  // Returns the handle of `slot`, made on first asking.
  ZelDbRecord& Handle(std::uint32_t slot) const;
  // Returns a handle on `slot` that lives only as long as the caller keeps it; its key goes to `keys`.
  ZelDbRecord View(std::uint32_t slot, IndexKeys& keys) const;
  ZelDbRecord View(std::uint32_t slot) const { return View(slot, keys_); }
  // Returns slot's sort key up to its first NUL: its key in `keys`, else the text of field 0,
  // formatted into `scratch` when it is not the record's own bytes.
  std::string_view SortKeyOf(const IndexKeys& keys, std::uint32_t slot, std::string& scratch) const;

  // Returns the first slot matching `probe` on `fieldIndex` (FindRecord's rule), or RecordKeyIndex::kNone.
  std::uint32_t FindSlotOn(const ZelDbRecord& probe, std::int32_t fieldIndex);
  // The buffers a sort works in. Kept from one sort to the next, they are filled without
  // faulting in fresh memory: each index file of a database sorts as many items.
  struct SortSpace {
    platform::PageVector<SortItem> items;
    platform::PageVector<SortItem> spare;
  };
  // Returns an item for every record, in Sort's order by the sort keys of `keys`; the items
  // lie in `space` until its next sort.
  std::span<const SortItem> SortedItems(const IndexKeys& keys, SortSpace& space) const;
  // Tells whether a's sort key comes before b's, unsigned byte by byte; the scratch strings
  // hold keys that must be formatted.
  bool KeyLess(const IndexKeys& keys, const SortItem& a, const SortItem& b, std::string& scratchA,
               std::string& scratchB) const;
  // Sorts `items` by sort key, stably: by prefix, then by whole key where prefixes tie.
  void SortByKey(const IndexKeys& keys, std::span<SortItem> items, std::span<SortItem> spare) const;
  // Sorts `items` by prefix: a stable least-significant-digit radix sort, one byte a pass,
  // skipping a pass in which every item has the same byte; `spare` holds at least as many.
  static void SortByPrefix(std::span<SortItem> items, std::span<SortItem> spare);
  // Orders a run of items with equal prefixes by their whole sort keys, keeping the run's
  // order among equal keys.
  void SortByWholeKey(const IndexKeys& keys, std::span<SortItem> run) const;
  // MakeIndexFile with the keys made into `keys` and the order they give into `order`,
  // sorting in `space`.
  platform::PageVector<std::byte> IndexFileOf(const IndexGen& generator,
                                              const std::optional<std::string>& filterField,
                                              std::int32_t filterMask, std::int32_t timeStamp,
                                              IndexKeys& keys, std::vector<std::int32_t>& order,
                                              SortSpace& space) const;

  // Returns the slot of the first record matching `probe` on field 0, or RecordKeyIndex::kNone.
  std::uint32_t FindSlot(const ZelDbRecord& probe);
  // Returns the key index, building it when there is none. The template has a field 0.
  RecordKeyIndex& KeyIndex();
  // Appends a copy of `record` ("Adding record %s\n"), keeping the index and header current.
  void Append(const ZelDbRecord& record);
  // Marks the slot removed and destroys its handle; Compact() closes the gaps.
  void Vacate(std::uint32_t slot);
  // Closes the gaps Vacate left, before anything that counts positions; drops the key index,
  // whose slots then change. Logically const: the records and their order stay.
  void Compact() const;
  // Closes the gaps, brings the header's count up to date and returns the header's bytes:
  // what Write and MakeFile put first.
  std::vector<std::byte> HeaderToWrite();
  // Returns the records' bytes as Write writes them when they lie so in one buffer already
  // (no sort order and nothing appended), else nothing.
  std::optional<std::span<const std::byte>> RecordsInWrittenOrder() const;
  // Returns the slot of the record that comes `position`-th in the written file: in sort order
  // when there is a current one, else in list order.
  std::uint32_t WrittenSlot(std::uint32_t position) const;
  // Returns the position of `slot` that index files point at and equal keys sort by: the one
  // KeepWrittenPositions kept, else the slot itself.
  std::uint32_t PositionOf(std::uint32_t slot) const;
  // Moves slot `from`'s key and handle to slot `to` during Compact, which then rebases the handles.
  void MoveSlot(std::uint32_t from, std::uint32_t to) const;

  platform::Platform& os_;
  std::string fileName_;
  std::string templatePath_;
  std::unique_ptr<ZelDbHeader> header_;
  ZelDbTemplate dbTemplate_;
  std::vector<std::int32_t> sortOrder_;
  // Per slot, its position in the file last written (KeepWrittenPositions); used only while
  // it has an entry for every slot.
  mutable platform::PageVector<std::uint32_t> writtenPositions_;
  // Slots 0 to fileRecordCount_ - 1: the file's records, at the template's record size.
  mutable platform::PageVector<std::byte> fileRecords_;
  mutable std::size_t fileRecordCount_ = 0;
  // The later slots, in order; their bytes lie in appendedBlocks_, which only grows.
  mutable std::vector<AppendedRecord> appended_;
  std::vector<std::unique_ptr<std::byte[]>> appendedBlocks_;
  std::size_t appendedBlockFree_ = 0;  // bytes left at the end of the last block
  // Per slot, sized on first use: removed slots (removedCount_ of them), handles, keys.
  mutable std::vector<bool> removed_;
  mutable std::size_t removedCount_ = 0;
  mutable std::vector<std::unique_ptr<ZelDbRecord>> handles_;
  mutable IndexKeys keys_;
  SortSpace sortSpace_;  // what Sort and CreateIndex sort in
  // Over field 0 of the slots; built on first use. Slots whose record is too short for
  // field 0 are left out: no probe can match them.
  mutable std::optional<RecordKeyIndex> keyIndex_;
};
