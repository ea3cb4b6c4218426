#include "DbLib/ZelDb.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string_view>
#include <utility>

#include "DbLib/DeletionRecord.h"
#include "DbLib/FieldRead.h"
#include "DbLib/IndexFileWriter.h"
#include "DbLib/IndexGen.h"
#include "DbLib/RecordFileReader.h"
#include "DbLib/TemplateField.h"
#include "DbLib/ZelDexHeader.h"
#include "PodLib/ByteOrder.h"
#include "PodLib/OutputFile.h"
#include "common/MessageSink.h"
#include "common/Raise.h"

namespace {

// Output is handed to the system in pieces of about this size, not one call per record.
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

bool HoldsField(std::span<const std::byte> record, const ZelDbTemplateEntry& field) {
  return FitsWithin(static_cast<std::uint64_t>(field.offset), static_cast<std::uint64_t>(field.width),
                    record.size());
}

// The probe's bytes of `field` that a record must hold at the same offset: up to and
// including the first NUL for a text field, else the whole width.
std::string_view ProbeKey(const ZelDbRecord& probe, const ZelDbTemplateEntry& field) {
  std::string_view key(reinterpret_cast<const char*>(probe.Data().data()) + field.offset,
                       static_cast<std::size_t>(field.width));
  if (field.type == 'C') {
    if (const std::size_t end = key.find('\0'); end != std::string_view::npos) key = key.substr(0, end + 1);
  }
  return key;
}

// The sort key as a C string: what follows a NUL takes no part in the order.
std::string_view CText(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

class ZelDb::Records : public IndexedRecords {
 public:
  explicit Records(const ZelDb& database) : database_(database) {}
  std::span<const std::byte> BytesOf(std::uint32_t slot) const override { return database_.store_.Bytes(slot); }

 protected:
  const ZelDb& database_;
};

class ZelDb::SlotKeys final : public Records {
 public:
  SlotKeys(const ZelDb& database, const IndexKeys& keys) : Records(database), keys_(keys) {}
  std::string_view KeyOf(std::uint32_t slot, std::string& scratch) const override {
    if (!keys_.KeyOf(slot).empty()) return keys_.TextOf(slot);
    return database_.UnkeyedSortKey(slot, scratch);
  }

 private:
  const IndexKeys& keys_;
};

class ZelDb::FieldTexts final : public Records {
 public:
  // Returns the keys when GetFieldText gives `field` as its record holds it in the template of
  // every record; else nothing. Raises as TemplateField::In does, at the first record whose
  // template lacks the field, as making the keys would.
  static std::optional<FieldTexts> Of(const ZelDb& database, const TemplateField& field) {
    FieldTexts texts(database);
    const ZelDbTemplate* last = nullptr;
    for (std::uint32_t slot = 0; slot < database.SlotCount(); ++slot) {
      const ZelDbTemplate& layout = database.store_.Layout(slot);
      if (&layout == last) continue;
      last = &layout;
      if (texts.Find(layout) != nullptr) continue;
      const ZelDbTemplateEntry& entry = field.In(layout);
      // GetFieldText has no text of its own bytes for a record of no bytes.
      if (!TextIsItsBytes(entry) || layout.GetRecordSize() <= 0) return std::nullopt;
      texts.entries_.emplace_back(&layout, &entry);
    }
    return texts;
  }
  std::string_view KeyOf(std::uint32_t slot, std::string& scratch) const override {
    const std::string_view text = FieldText(database_.store_.Bytes(slot), *Find(database_.store_.Layout(slot)));
    return text.empty() ? database_.UnkeyedSortKey(slot, scratch) : text;
  }

 private:
  explicit FieldTexts(const ZelDb& database) : Records(database) {}
  const ZelDbTemplateEntry* Find(const ZelDbTemplate& layout) const {
    for (const auto& [known, entry] : entries_)
      if (known == &layout) return entry;
    return nullptr;
  }

  // The field's entry in each template the records have: a few at most, the database's first.
  std::vector<std::pair<const ZelDbTemplate*, const ZelDbTemplateEntry*>> entries_;
};

// Each key made from its record whenever it is read, and kept nowhere. For keys short enough
// that the sort's prefix holds them whole, which are read once: a key table for them would be
// memory filled and read back for nothing.
class ZelDb::MadeKeys final : public Records {
 public:
  MadeKeys(const ZelDb& database, const IndexGen& generator) : Records(database), generator_(generator) {}
  std::string_view KeyOf(std::uint32_t slot, std::string& scratch) const override {
    scratch = generator_.KeyFor(database_.View(slot));
    // As SlotKeys reads a key table.
    if (scratch.empty()) return database_.UnkeyedSortKey(slot, scratch);
    return CText(scratch);
  }

 private:
  const IndexGen& generator_;
};

ZelDb::ZelDb(platform::Platform& os) : os_(os) {}

ZelDb::~ZelDb() { Reset(); }

void ZelDb::Reset() {
  keyIndex_.reset();
  handles_.clear();
  store_.Clear();
  keys_.Clear();
  header_.reset();
  sortOrder_.clear();
  writtenPositions_.clear();
}

void ZelDb::Open(const FileImage& image, const std::string& templatePath) {
  Take(RecordFileReader(os_).Read(image, templatePath));
}

void ZelDb::Open(const FileImage& image, const FileImage& templateImage) {
  Take(RecordFileReader(os_).Read(image, templateImage));
}

void ZelDb::Take(RecordFile file) {
  Reset();
  fileName_ = std::move(file.fileName);
  templatePath_ = std::move(file.templatePath);
  header_ = std::move(file.header);
  dbTemplate_ = std::move(file.dbTemplate);
  store_.Load(file.records, static_cast<std::size_t>(header_->GetRecordCount()),
              static_cast<std::size_t>(header_->GetRecordSize()), dbTemplate_);
}

ZelDb& ZelDb::Lender() const {
  // A database lends its records' bytes and keys to handles and views, also from const
  // operations (the const GetRecord, Merge reading a DEX, the keys a sort reads), which hand
  // them out as const only; ZelDbRecord has one kind of pointer for both. A handle is kept
  // once made, so that a record is one object however it is reached (callers compare them by
  // address). No database is itself defined const, so this changes no const object.
  return const_cast<ZelDb&>(*this);
}

ZelDbRecord& ZelDb::Handle(std::uint32_t slot) const {
  ZelDb& lender = Lender();
  if (handles_.size() < SlotCount()) lender.handles_.resize(SlotCount());
  std::unique_ptr<ZelDbRecord>& handle = lender.handles_[slot];
  if (handle == nullptr)
    handle.reset(new ZelDbRecord(*this, slot, lender.store_.Bytes(slot), store_.Layout(slot), lender.keys_));
  return *handle;
}

ZelDbRecord ZelDb::View(std::uint32_t slot, IndexKeys& keys) const {
  return ZelDbRecord(*this, slot, Lender().store_.Bytes(slot), store_.Layout(slot), keys);
}

std::string_view ZelDb::UnkeyedSortKey(std::uint32_t slot, std::string& scratch) const {
  const std::span<const std::byte> bytes = store_.Bytes(slot);
  const ZelDbTemplate& layout = store_.Layout(slot);
  if (!bytes.empty() && layout.GetFieldCount() > 0) {
    // A text key is the record's own bytes up to the first NUL: nothing to format.
    if (const ZelDbTemplateEntry& field = layout.GetFieldAt(0); TextIsItsBytes(field)) return FieldText(bytes, field);
  }
  scratch = View(slot).GetFieldText(0);
  return CText(scratch);
}

std::uint32_t ZelDb::SlotAt(std::int32_t position) const {
  if (position < 0 || position >= GetRecordCount())
    RAISE(errors::kRecordOutOfRange, "Asked for record %i when only %i available", position,
          GetRecordCount());
  return static_cast<std::uint32_t>(position);
}

const ZelDbRecord& ZelDb::GetRecord(std::int32_t position) const { return Handle(SlotAt(position)); }

ZelDbRecord& ZelDb::GetRecord(std::int32_t position) {
  const std::uint32_t slot = SlotAt(position);
  keyIndex_.reset();  // the caller may change the key through the record
  return Handle(slot);
}

const ZelDbRecord* ZelDb::FindRecord(const ZelDbRecord& probe, std::int32_t fieldIndex) {
  const std::uint32_t slot = FindSlotOn(probe, fieldIndex);
  return slot == RecordKeyIndex::kNone ? nullptr : &Handle(slot);
}

ZelDbRecord ZelDb::ViewRecord(std::int32_t position) const { return View(SlotAt(position)); }

std::int32_t ZelDb::FindPosition(const ZelDbRecord& probe, std::int32_t fieldIndex) {
  const std::uint32_t slot = FindSlotOn(probe, fieldIndex);
  return slot == RecordKeyIndex::kNone ? -1 : static_cast<std::int32_t>(slot);
}

std::uint32_t ZelDb::FindSlotOn(const ZelDbRecord& probe, std::int32_t fieldIndex) {
  if (fieldIndex < 0) return RecordKeyIndex::kNone;
  if (fieldIndex == 0) return FindSlot(probe);
  const ZelDbTemplateEntry& field = dbTemplate_.GetFieldAt(fieldIndex);
  if (!HoldsField(probe.Data(), field)) RAISE(errors::kRecordSizeMismatch, "Assigning mismatched records");
  const std::string_view key = ProbeKey(probe, field);
  for (std::uint32_t slot = 0; slot < SlotCount(); ++slot) {
    const std::span<const std::byte> bytes = store_.Bytes(slot);
    if (store_.IsRemoved(slot) || !HoldsField(bytes, field)) continue;
    // A key of width 0 matches every record; such a record may hold no bytes at all, and
    // memcmp must not be handed its null pointer even for no bytes.
    if (key.empty() || std::memcmp(bytes.data() + field.offset, key.data(), key.size()) == 0) return slot;
  }
  return RecordKeyIndex::kNone;
}

std::uint32_t ZelDb::FindSlot(const ZelDbRecord& probe) {
  const ZelDbTemplateEntry& field = dbTemplate_.GetFieldAt(0);
  if (!HoldsField(probe.Data(), field)) RAISE(errors::kRecordSizeMismatch, "Assigning mismatched records");
  return KeyIndex().Find(probe.Data());
}

RecordKeyIndex& ZelDb::KeyIndex() {
  if (!keyIndex_) {
    const ZelDbTemplateEntry& field = dbTemplate_.GetFieldAt(0);
    NewKeyIndex(SlotCount()).AddAll(static_cast<std::uint32_t>(SlotCount()), [&](std::uint32_t slot) {
      return !store_.IsRemoved(slot) && HoldsField(std::as_const(store_).Bytes(slot), field);
    });
  }
  return *keyIndex_;
}

void ZelDb::IndexKeysOf(const ZelDb& dex) {
  const ZelDbTemplateEntry& field = dbTemplate_.GetFieldAt(0);
  // Room for the DEX's keys twice (found, then added) and for the few others the filter lets by.
  RecordKeyIndex& index = NewKeyIndex(2 * dex.SlotCount() + SlotCount() / 16);
  RecordKeyIndex::KeyFilter dexKeys(index, dex.SlotCount());
  for (std::uint32_t slot = 0; slot < dex.SlotCount(); ++slot) {
    const std::span<const std::byte> bytes = dex.store_.Bytes(slot);
    if (HoldsField(bytes, field)) dexKeys.Add(bytes);
  }
  index.AddAll(static_cast<std::uint32_t>(SlotCount()), [&](std::uint32_t slot) {
    if (store_.IsRemoved(slot)) return false;
    const std::span<const std::byte> bytes = std::as_const(store_).Bytes(slot);
    return HoldsField(bytes, field) && dexKeys.MayHold(bytes);
  });
}

RecordKeyIndex& ZelDb::NewKeyIndex(std::size_t keyCount) {
  const ZelDbTemplateEntry& field = dbTemplate_.GetFieldAt(0);
  return keyIndex_.emplace(
      field.offset, field.width, field.type == 'C',
      [this](std::uint32_t slot) { return std::as_const(store_).Bytes(slot); }, keyCount);
}

void ZelDb::RemoveRecord(const ZelDbRecord& record) {
  // Only this database's handles are its records; any other record is not in the list.
  const std::uint32_t slot = record.slot_;
  if (record.database_ != this || slot >= handles_.size() || handles_[slot].get() != &record) return;
  Vacate(slot);
  CloseGaps();
}

void ZelDb::Vacate(std::uint32_t slot) {
  if (keyIndex_ && dbTemplate_.GetFieldCount() > 0 &&
      HoldsField(store_.Bytes(slot), dbTemplate_.GetFieldAt(0)))
    keyIndex_->Remove(slot);
  store_.Remove(slot);
  if (slot < handles_.size()) handles_[slot].reset();
}

void ZelDb::CloseGaps() {
  if (store_.RemovedCount() == 0) return;
  const std::size_t kept = store_.Compact([this](std::uint32_t from, std::uint32_t to) {
    keys_.Move(from, to);
    if (from < handles_.size()) handles_[to] = std::move(handles_[from]);
  });
  if (handles_.size() > kept) handles_.resize(kept);
  keys_.Truncate(kept);
  for (std::uint32_t slot = 0; slot < handles_.size(); ++slot) {
    if (ZelDbRecord* handle = handles_[slot].get()) {
      const std::span<std::byte> bytes = store_.Bytes(slot);
      handle->slot_ = slot;
      handle->data_ = bytes.empty() ? nullptr : bytes.data();
    }
  }
  keyIndex_.reset();
  writtenPositions_.clear();
}

MergeChange ZelDb::AddOrReplace(const ZelDbRecord& record, std::int32_t keyFieldIndex) {
  const std::uint32_t slot = FindSlotOn(record, keyFieldIndex);
  if (slot == RecordKeyIndex::kNone) {
    Append(record);
    return MergeChange::kAdded;
  }
  ZelDbRecord found = View(slot);
  MessageSink::Instance().Print("Replacing record %s\n", found.GetFieldText(0).c_str());
  found.Assign(record);
  // Matching on field 0 leaves its normalized bytes as they were; on another field the key
  // may have changed.
  if (keyFieldIndex != 0) keyIndex_.reset();
  return MergeChange::kReplaced;
}

void ZelDb::Append(const ZelDbRecord& record) {
  MessageSink::Instance().Print("Adding record %s\n", record.GetFieldText(0).c_str());
  const std::uint32_t slot = store_.Append(record.Data(), record.Template());
  if (keyIndex_ && HoldsField(store_.Bytes(slot), dbTemplate_.GetFieldAt(0))) keyIndex_->Add(slot);
  if (header_) header_->SetRecordCount(GetRecordCount());
}

void ZelDb::Merge(const ZelDb& dex, const MergeObserver& observer) {
  assert(&dex != this);
  const ZelDbTemplateEntry* keyField = dbTemplate_.GetFieldCount() > 0 ? &dbTemplate_.GetFieldAt(0) : nullptr;
  // Without a key index, the merge makes one of about the keys the DEX holds, which answers
  // every lookup it makes: a read of each record's key instead of a bucket for each in a table
  // the size of the database. Other lookups need the whole index, so it goes when the merge ends.
  const bool narrowIndex = !keyIndex_ && keyField != nullptr;
  // Deletions leave gaps until the end, so that each costs O(1); they close even when a
  // record raises halfway.
  struct GapCloser {
    ZelDb& database;
    bool narrowIndex;
    ~GapCloser() {
      database.CloseGaps();
      if (narrowIndex) database.keyIndex_.reset();
    }
  } closer{*this, narrowIndex};
  if (narrowIndex) IndexKeysOf(dex);
  const auto tell = [&](MergeChange what, const ZelDbRecord& record) {
    if (observer) observer(what, record);
  };
  // Each DEX record's lookup goes to memory twice, for its bucket and for the record that bucket
  // names, neither of them near the last: both are asked for some records ahead.
  constexpr std::uint32_t kBucketDistance = 16;
  constexpr std::uint32_t kMatchDistance = 8;
  const auto prefetch = [&](std::uint32_t slot, void (RecordKeyIndex::*fetch)(std::span<const std::byte>) const) {
    if (!keyIndex_ || keyField == nullptr || slot >= dex.SlotCount()) return;
    const std::span<const std::byte> bytes = dex.store_.Bytes(slot);
    if (HoldsField(bytes, *keyField)) ((*keyIndex_).*fetch)(bytes);
  };
  for (std::uint32_t slot = 0; slot < dex.SlotCount(); ++slot) {
    prefetch(slot + kBucketDistance, &RecordKeyIndex::PrefetchBucket);
    prefetch(slot + kMatchDistance, &RecordKeyIndex::PrefetchMatch);
    const ZelDbRecord change = dex.View(slot);
    if (!IsDeletion(change.Data())) {
      tell(AddOrReplace(change, 0), change);
      continue;
    }
    if (const std::uint32_t found = FindSlot(change); found != RecordKeyIndex::kNone) {
      MessageSink::Instance().Print("Deleting record %s\n", change.GetFieldText(0).c_str());
      tell(MergeChange::kDeleted, View(found));
      Vacate(found);
    } else {
      MessageSink::Instance().Print("Record %s already deleted.\n", change.GetFieldText(0).c_str());
      tell(MergeChange::kAlreadyDeleted, change);
    }
  }
}

void ZelDb::Sort() {
  // A sorter of its own, whose buffers go when it returns: the index step that comes next sorts
  // with others.
  KeySort sorter;
  const std::span<const KeySort::Item> sorted =
      sorter.Sort(SlotCount(), SlotKeys(*this, keys_), WrittenPositions());
  sortOrder_.resize(sorted.size());
  std::ranges::transform(sorted, sortOrder_.begin(),
                         [](const KeySort::Item& item) { return static_cast<std::int32_t>(item.slot); });
}

std::vector<std::byte> ZelDb::HeaderToWrite() {
  assert(header_ != nullptr);
  header_->SetRecordCount(GetRecordCount());
  return header_->Bytes(os_.NowUtc());
}

std::uint32_t ZelDb::WrittenSlot(std::uint32_t position) const {
  // No sort order, or one left from before later changes: list order.
  return sortOrder_.size() == SlotCount() ? static_cast<std::uint32_t>(sortOrder_[position]) : position;
}

void ZelDb::Write(const std::string& path, Leftovers leftovers) {
  std::vector<std::byte> chunk = HeaderToWrite();
  OutputFile output(os_);
  if (const platform::Status status = output.Create(path, leftovers); status != platform::kOk)
    RAISE(status, "Unable to open file %s\n", path.c_str());
  // Records without bytes cannot be written; the record-wise path says so.
  const std::optional<std::span<const std::byte>> records = store_.Contiguous();
  if (records && sortOrder_.size() != SlotCount() && (!records->empty() || SlotCount() == 0)) {
    output.Write(chunk);
    output.Write(*records);
    output.Commit();
    return;
  }
  chunk.reserve(kWriteChunk + chunk.size());
  // In sort order the records lie anywhere in memory: each is asked for some records ahead.
  constexpr std::uint32_t kFetchDistance = 16;
  for (std::uint32_t i = 0; i < SlotCount(); ++i) {
    if (i + kFetchDistance < SlotCount()) __builtin_prefetch(store_.Bytes(WrittenSlot(i + kFetchDistance)).data());
    View(WrittenSlot(i)).AppendTo(chunk);
    if (chunk.size() >= kWriteChunk) {
      output.Write(chunk);
      chunk.clear();
    }
  }
  output.Write(chunk);
  output.Commit();
}

std::vector<std::byte> ZelDb::MakeFile() {
  std::vector<std::byte> file = HeaderToWrite();
  // Room for every record from the start: grown as it fills, a world-sized file would be held
  // up to three times over while its bytes move to a larger block.
  file.reserve(file.size() + SlotCount() * static_cast<std::size_t>(std::max(dbTemplate_.GetRecordSize(), 0)));
  for (std::uint32_t i = 0; i < SlotCount(); ++i) View(WrittenSlot(i)).AppendTo(file);
  return file;
}

void ZelDb::KeepWrittenPositions() {
  writtenPositions_.resize(SlotCount());
  for (std::uint32_t position = 0; position < SlotCount(); ++position)
    writtenPositions_[WrittenSlot(position)] = position;
}

std::span<const std::uint32_t> ZelDb::WrittenPositions() const {
  if (writtenPositions_.size() != SlotCount()) return {};
  return writtenPositions_;
}

void ZelDb::ExpandRecordSize() {
  if (!IsDex()) RAISE(errors::kCannotExpandDbd, "Can't expand size of a DBD");
  const std::int32_t oldSize = header_->GetRecordSize();
  const std::int32_t newSize = dbTemplate_.GetRecordSize();
  if (oldSize < newSize) {
    // Records are held at their template's size already: what lies past the old size goes.
    const auto kept = static_cast<std::size_t>(std::max(oldSize, 0));
    for (std::uint32_t slot = 0; slot < SlotCount(); ++slot) {
      const std::span<std::byte> bytes = store_.Bytes(slot);
      if (kept < bytes.size())
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(kept), bytes.end(), std::byte{0});
    }
    keyIndex_.reset();
  }
  static_cast<ZelDexHeader&>(*header_).SetRecordSize(newSize);
}

std::int32_t ZelDb::CheckRecordSize() const {
  assert(header_ != nullptr);
  if (header_->GetRecordSize() != dbTemplate_.GetRecordSize())
    RAISE(errors::kRecordSizeMismatch, "%s specifies %i bytes, %s specifies %i bytes", fileName_.c_str(),
          header_->GetRecordSize(), templatePath_.c_str(), dbTemplate_.GetRecordSize());
  return dbTemplate_.GetRecordSize();
}

void ZelDb::CreateIndex(const std::string& path, const IndexGen& generator,
                        const std::optional<std::string>& filterField, std::int32_t filterMask) {
  MessageSink::Instance().Print("Creating index file %s\n", path.c_str());
  CheckIndexable();
  WriteIndexFile(path,
                 IndexFileOf(generator, filterField, filterMask, static_cast<std::int32_t>(os_.NowUtc()), keys_,
                             &sortOrder_, sorter_),
                 os_);
}

platform::PageVector<std::byte> ZelDb::MakeIndexFile(const IndexGen& generator,
                                                     const std::optional<std::string>& filterField,
                                                     std::int32_t filterMask, std::int32_t timeStamp) const {
  CheckIndexable();
  KeySort sorter;
  if (const TemplateField* field = generator.KeyText(); field != nullptr) {
    // Keys that are the records' own text are read where they lie: no key table to fill.
    if (const std::optional<FieldTexts> texts = FieldTexts::Of(*this, *field))
      return IndexFileFrom(*texts, generator, filterField, filterMask, timeStamp, nullptr, sorter);
  }
  if (generator.GetWidth() <= static_cast<std::int32_t>(KeySort::kPrefixLength))
    return IndexFileFrom(MadeKeys(*this, generator), generator, filterField, filterMask, timeStamp, nullptr, sorter);
  // Longer keys are read again where their prefixes tie and for their entries: made once.
  IndexKeys keys;
  return IndexFileOf(generator, filterField, filterMask, timeStamp, keys, nullptr, sorter);
}

void ZelDb::CheckIndexable() const {
  if (header_ == nullptr || header_->IsDex()) RAISE(errors::kCannotSortDex, "Can't sort a DEX");
}

platform::PageVector<std::byte> ZelDb::IndexFileOf(const IndexGen& generator,
                                                   const std::optional<std::string>& filterField,
                                                   std::int32_t filterMask, std::int32_t timeStamp,
                                                   IndexKeys& keys, std::vector<std::int32_t>* order,
                                                   KeySort& sorter) const {
  // Every key afresh, into an emptied key table with room for keys of the generator's width: a
  // key table grown as it fills would hold its texts up to three times over while they move.
  keys.Clear(SlotCount(), SlotCount() * static_cast<std::size_t>(std::max(generator.GetWidth(), 0)));
  for (std::uint32_t slot = 0; slot < SlotCount(); ++slot) {
    ZelDbRecord record = View(slot, keys);
    generator.MakeKey(record);
  }
  return IndexFileFrom(SlotKeys(*this, keys), generator, filterField, filterMask, timeStamp, order, sorter);
}

platform::PageVector<std::byte> ZelDb::IndexFileFrom(const IndexedRecords& records, const IndexGen& generator,
                                                     const std::optional<std::string>& filterField,
                                                     std::int32_t filterMask, std::int32_t timeStamp,
                                                     std::vector<std::int32_t>* order, KeySort& sorter) const {
  const std::span<const KeySort::Item> sorted = sorter.Sort(SlotCount(), records, WrittenPositions());
  const IndexFileWriter writer(dbTemplate_, generator, filterField, filterMask);
  if (order != nullptr) {
    order->resize(sorted.size());
    std::ranges::transform(sorted, order->begin(),
                           [](const KeySort::Item& item) { return static_cast<std::int32_t>(item.slot); });
  }
  return writer.Encode(sorted, records, WrittenPositions(), header_->GetRecordSize(), timeStamp);
}
