#include "DbLib/ZelDb.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <deque>
#include <limits>
#include <string_view>
#include <utility>

#include "DbLib/DbiFormat.h"
#include "DbLib/IndexGen.h"
#include "DbLib/ZelDbdHeader.h"
#include "DbLib/ZelDexHeader.h"
#include "PodLib/ByteOrder.h"
#include "PodLib/OutputFile.h"
#include "PodLib/PodList.h"
#include "common/MessageSink.h"
#include "common/Raise.h"
#include "platform/ReadAhead.h"

namespace {

constexpr std::int64_t kMaxBytes = std::numeric_limits<std::int32_t>::max();
// Output is handed to the system in pieces of about this size, not one call per record.
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;
// Appended records are copied into blocks of this size (or one record's size, when larger).
constexpr std::size_t kAppendedBlockSize = std::size_t{64} << 10;

// Tells whether a DEX header's database name names a plain file in DATABASE: it becomes part
// of a path, so it may hold no separator, drive, control character or dot directory.
bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return c == '\\' || c == '/' || c == ':' || byte < 0x20 || byte == 0x7F;
  });
}

// Counts and sizes that make Open read or allocate without bound.
bool IsImpossibleHeader(const ZelDbHeader& header) {
  const std::int64_t count = header.GetRecordCount();
  const std::int64_t size = header.GetRecordSize();
  return count < 0 || size < 0 || (count > 0 && size == 0) || count * size > kMaxBytes;
}

bool IsDeletion(const ZelDbRecord& record) {
  return !record.Data().empty() && record.Data()[0] == std::byte{'*'};
}

bool HoldsField(std::span<const std::byte> record, const ZelDbTemplateEntry& field) {
  return FitsWithin(static_cast<std::uint64_t>(field.offset), static_cast<std::uint64_t>(field.width), record.size());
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

// A sort key's first kPrefixLength bytes, big-endian and zero-padded. Keys hold no NUL, so
// the padding puts a key before its extensions, and comparing prefixes as numbers orders keys
// as their bytes do, unsigned, up to the prefix's length.
std::uint64_t PrefixOf(std::string_view key) {
  std::uint64_t prefix = 0;
  for (std::size_t j = 0; j < ZelDb::kPrefixLength; ++j)
    prefix = prefix << 8 | (j < key.size() ? static_cast<unsigned char>(key[j]) : 0u);
  return prefix;
}

}  // namespace

ZelDb::ZelDb(platform::Platform& os) : os_(os) {}

ZelDb::~ZelDb() { Reset(); }


void ZelDb::Reset() {
  keyIndex_.reset();
  handles_.clear();
  fileRecords_ = {};
  fileRecordCount_ = 0;
  appended_.clear();
  appendedBlocks_.clear();
  appendedBlockFree_ = 0;
  removed_.clear();
  removedCount_ = 0;
  keys_.Clear();
  header_.reset();
  sortOrder_.clear();
  writtenPositions_.clear();
}

void ZelDb::Open(const FileImage& image, const std::string& templatePath) {
  const std::size_t headerSize = ReadHeader(image);
  if (!templatePath.empty()) {
    templatePath_ = templatePath;
  } else if (dynamic_cast<const ZelDexHeader*>(header_.get()) != nullptr) {
    const std::string name = header_->GetName();
    templatePath_ = "DATABASE\\" + name.substr(0, name.find('.')) + ".DBT";
  } else {
    templatePath_ = fileName_.substr(0, fileName_.find('.')) + ".DBT";
  }
  dbTemplate_.Load(templatePath_, os_);
  ReadRecords(image.Bytes(), headerSize);
}

void ZelDb::Open(const FileImage& image, const FileImage& templateImage) {
  const std::size_t headerSize = ReadHeader(image);
  templatePath_ = templateImage.GetName();
  dbTemplate_.LoadFromBytes(templateImage.Bytes(), templatePath_);
  ReadRecords(image.Bytes(), headerSize);
}

std::size_t ZelDb::ReadHeader(const FileImage& image) {
  Reset();
  fileName_ = image.GetName();
  const std::string extension = os_.ToUpper(fileName_.size() < 4 ? fileName_ : fileName_.substr(fileName_.size() - 4));
  std::unique_ptr<ZelDbHeader> header;
  if (extension == ".DBD") {
    header = std::make_unique<ZelDbdHeader>();
  } else if (extension == ".DEX") {
    header = std::make_unique<ZelDexHeader>();
  } else {
    RAISE(errors::kUnrecognizedExtension, "Unrecognized extension %s", extension.c_str());
  }

  const std::span<const std::byte> bytes = image.Bytes();
  if (bytes.size() < header->Size())
    RAISE(errors::kFileSizeMismatch, "File size mismatch, computed = %i, actual = %i",
          static_cast<int>(header->Size()), static_cast<int>(bytes.size()));
  const std::size_t headerSize = header->ReadFromMemory(bytes);
  const bool isDex = extension == ".DEX";
  if (isDex && !IsPlainFileName(header->GetName()))
    RAISE(errors::kInvalidDatabaseName, "Invalid database name %s in %s", header->GetName().c_str(),
          fileName_.c_str());
  if (IsImpossibleHeader(*header)) RAISE(errors::kInvalidHeader, "Invalid header in %s", fileName_.c_str());
  header_ = std::move(header);
  return headerSize;
}

void ZelDb::ReadRecords(std::span<const std::byte> bytes, std::size_t headerSize) {
  const std::int64_t count = header_->GetRecordCount();
  const std::int64_t recordSize = header_->GetRecordSize();
  // Each record is held at the template's size, whatever the header says.
  if (count * dbTemplate_.GetRecordSize() > kMaxBytes)
    RAISE(errors::kInvalidHeader, "Invalid header in %s", fileName_.c_str());
  const std::int64_t computed = count * recordSize;
  const auto actual = static_cast<std::int64_t>(bytes.size() - headerSize);
  const bool wholeSurplus = actual > computed && recordSize > 0 && (actual - computed) % recordSize == 0;
  if (actual != computed && !wholeSurplus) {
    Reset();
    RAISE(errors::kFileSizeMismatch, "File size mismatch, computed = %lld, actual = %lld",
          static_cast<long long>(computed), static_cast<long long>(actual));
  }

  // One copy into one buffer; each record cut or padded with zero bytes to the template's size.
  const auto held = static_cast<std::size_t>(dbTemplate_.GetRecordSize());
  const auto stored = static_cast<std::size_t>(recordSize);
  fileRecordCount_ = static_cast<std::size_t>(count);
  const std::byte* source = bytes.data() + headerSize;
  platform::ReadAhead(bytes.subspan(headerSize));
  if (held == stored) {
    fileRecords_.assign(source, source + fileRecordCount_ * held);
  } else {
    fileRecords_.resize(fileRecordCount_ * held);
    for (std::size_t i = 0; i < fileRecordCount_; ++i) {
      std::byte* target = fileRecords_.data() + i * held;
      const std::size_t copied = std::min(held, stored);
      std::copy_n(source + i * stored, copied, target);
      std::fill(target + copied, target + held, std::byte{0});
    }
  }
}

std::span<std::byte> ZelDb::SlotBytes(std::uint32_t slot) const {
  if (slot < fileRecordCount_) {
    const auto size = static_cast<std::size_t>(dbTemplate_.GetRecordSize());
    return {fileRecords_.data() + slot * size, size};
  }
  const AppendedRecord& record = appended_[slot - fileRecordCount_];
  return {record.bytes, record.size};
}

const ZelDbTemplate& ZelDb::SlotTemplate(std::uint32_t slot) const {
  return slot < fileRecordCount_ ? dbTemplate_ : *appended_[slot - fileRecordCount_].dbTemplate;
}

ZelDbRecord& ZelDb::Handle(std::uint32_t slot) const {
  if (handles_.size() < SlotCount()) handles_.resize(SlotCount());
  std::unique_ptr<ZelDbRecord>& handle = handles_[slot];
  if (handle == nullptr)
    handle.reset(
        new ZelDbRecord(const_cast<ZelDb&>(*this), slot, SlotBytes(slot), SlotTemplate(slot), keys_));
  return *handle;
}

ZelDbRecord ZelDb::View(std::uint32_t slot, IndexKeys& keys) const {
  // A handle changes the database only through its key and bytes, which the caller owns.
  return ZelDbRecord(const_cast<ZelDb&>(*this), slot, SlotBytes(slot), SlotTemplate(slot), keys);
}

std::string_view ZelDb::SortKeyOf(const IndexKeys& keys, std::uint32_t slot, std::string& scratch) const {
  if (!keys.KeyOf(slot).empty()) return keys.TextOf(slot);
  const std::span<const std::byte> bytes = SlotBytes(slot);
  const ZelDbTemplate& layout = SlotTemplate(slot);
  if (!bytes.empty() && layout.GetFieldCount() > 0) {
    // A text key is the record's own bytes up to the first NUL: nothing to format.
    const ZelDbTemplateEntry& field = layout.GetFieldAt(0);
    if (field.type != 'D' && field.type != 'I' && field.width != 1)
      return CText({reinterpret_cast<const char*>(bytes.data()) + field.offset, static_cast<std::size_t>(field.width)});
  }
  scratch = View(slot).GetFieldText(0);
  return CText(scratch);
}

const ZelDbRecord& ZelDb::GetRecord(std::int32_t position) const {
  Compact();
  if (position < 0 || position >= GetRecordCount())
    RAISE(errors::kRecordOutOfRange, "Asked for record %i when only %i available", position, GetRecordCount());
  return Handle(static_cast<std::uint32_t>(position));
}

ZelDbRecord& ZelDb::GetRecord(std::int32_t position) {
  const ZelDbRecord& record = std::as_const(*this).GetRecord(position);
  keyIndex_.reset();  // the caller may change the key through the record
  return const_cast<ZelDbRecord&>(record);
}

const ZelDbRecord* ZelDb::FindRecord(const ZelDbRecord& probe, std::int32_t fieldIndex) {
  const std::uint32_t slot = FindSlotOn(probe, fieldIndex);
  return slot == RecordKeyIndex::kNone ? nullptr : &Handle(slot);
}

std::uint32_t ZelDb::FindSlotOn(const ZelDbRecord& probe, std::int32_t fieldIndex) {
  if (fieldIndex < 0) return RecordKeyIndex::kNone;
  if (fieldIndex == 0) return FindSlot(probe);
  const ZelDbTemplateEntry& field = dbTemplate_.GetFieldAt(fieldIndex);
  if (!HoldsField(probe.Data(), field)) RAISE(errors::kRecordSizeMismatch, "Assigning mismatched records");
  const std::string_view key = ProbeKey(probe, field);
  for (std::uint32_t slot = 0; slot < SlotCount(); ++slot) {
    const std::span<const std::byte> bytes = SlotBytes(slot);
    if (IsRemoved(slot) || !HoldsField(bytes, field)) continue;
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
    keyIndex_.emplace(field.offset, field.width, field.type == 'C',
                      [this](std::uint32_t slot) { return std::span<const std::byte>(SlotBytes(slot)); }, SlotCount());
    keyIndex_->AddAll(static_cast<std::uint32_t>(SlotCount()),
                      [&](std::uint32_t slot) { return !IsRemoved(slot) && HoldsField(SlotBytes(slot), field); });
  }
  return *keyIndex_;
}

void ZelDb::RemoveRecord(const ZelDbRecord& record) {
  // Only this database's handles are its records; any other record is not in the list.
  const std::uint32_t slot = record.slot_;
  if (record.database_ == this && slot < handles_.size() && handles_[slot].get() == &record) Vacate(slot);
}

void ZelDb::Vacate(std::uint32_t slot) {
  if (keyIndex_ && dbTemplate_.GetFieldCount() > 0 && HoldsField(SlotBytes(slot), dbTemplate_.GetFieldAt(0)))
    keyIndex_->Remove(slot);
  if (removed_.size() < SlotCount()) removed_.resize(SlotCount());
  removed_[slot] = true;
  ++removedCount_;
  if (slot < handles_.size()) handles_[slot].reset();
}

void ZelDb::Compact() const {
  if (removedCount_ == 0) return;
  const auto size = static_cast<std::size_t>(dbTemplate_.GetRecordSize());
  std::uint32_t kept = 0;
  for (std::uint32_t slot = 0; slot < fileRecordCount_; ++slot) {
    if (IsRemoved(slot)) continue;
    if (kept != slot) std::copy_n(fileRecords_.data() + slot * size, size, fileRecords_.data() + kept * size);
    MoveSlot(slot, kept++);
  }
  const std::size_t keptFileRecords = kept;
  std::size_t keptAppended = 0;
  for (std::size_t index = 0; index < appended_.size(); ++index) {
    const auto slot = static_cast<std::uint32_t>(fileRecordCount_ + index);
    if (IsRemoved(slot)) continue;
    appended_[keptAppended++] = appended_[index];
    MoveSlot(slot, kept++);
  }
  fileRecordCount_ = keptFileRecords;
  appended_.resize(keptAppended);
  if (handles_.size() > kept) handles_.resize(kept);
  keys_.Truncate(kept);
  for (std::uint32_t slot = 0; slot < handles_.size(); ++slot) {
    if (ZelDbRecord* handle = handles_[slot].get()) {
      handle->slot_ = slot;
      handle->data_ = SlotBytes(slot).empty() ? nullptr : SlotBytes(slot).data();
    }
  }
  removed_.clear();
  removedCount_ = 0;
  keyIndex_.reset();
  writtenPositions_.clear();
}

void ZelDb::MoveSlot(std::uint32_t from, std::uint32_t to) const {
  if (from == to) return;
  keys_.Move(from, to);
  if (from < handles_.size()) handles_[to] = std::move(handles_[from]);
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
  const ZelDbTemplate& layout = record.Template();
  const auto size = static_cast<std::size_t>(layout.GetRecordSize());
  if (appendedBlockFree_ < size) {
    const std::size_t blockSize = std::max(kAppendedBlockSize, size);
    appendedBlocks_.push_back(std::make_unique<std::byte[]>(blockSize));  // zero-filled
    appendedBlockFree_ = blockSize;
  }
  std::byte* bytes = nullptr;
  if (size > 0) {
    bytes = appendedBlocks_.back().get() + (std::max(kAppendedBlockSize, size) - appendedBlockFree_);
    std::copy_n(record.Data().data(), std::min(record.Data().size(), size), bytes);
    appendedBlockFree_ -= size;
  }
  appended_.push_back({bytes, size, &layout});
  const auto slot = static_cast<std::uint32_t>(SlotCount() - 1);
  if (keyIndex_ && HoldsField(SlotBytes(slot), dbTemplate_.GetFieldAt(0))) keyIndex_->Add(slot);
  if (header_) header_->SetRecordCount(GetRecordCount());
}

void ZelDb::Merge(const ZelDb& dex, const MergeObserver& observer) {
  assert(&dex != this);
  const auto tell = [&](MergeChange what, const ZelDbRecord& record) {
    if (observer) observer(what, record);
  };
  for (std::uint32_t slot = 0; slot < dex.SlotCount(); ++slot) {
    if (dex.IsRemoved(slot)) continue;
    const ZelDbRecord change = dex.View(slot);
    if (!IsDeletion(change)) {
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
  Compact();
  const std::span<const SortItem> sorted = SortedItems(keys_, sortSpace_);
  sortOrder_.resize(sorted.size());
  std::ranges::transform(sorted, sortOrder_.begin(),
                         [](const SortItem& item) { return static_cast<std::int32_t>(item.slot); });
}

std::span<const ZelDb::SortItem> ZelDb::SortedItems(const IndexKeys& keys, SortSpace& space) const {
  const std::size_t count = SlotCount();
  space.items.resize(count);
  const std::span<SortItem> items = space.items;
  // Items go in from the highest position down: a stable sort keeps that order among equal
  // keys, which is the order equal keys take.
  std::string scratch;
  for (std::uint32_t slot = 0; slot < count; ++slot) {
    const std::string_view key = SortKeyOf(keys, slot, scratch);
    items[count - 1 - PositionOf(slot)] = {PrefixOf(key), slot, static_cast<std::uint32_t>(key.size())};
  }
  // Records often lie in key order already, with new ones after them: the leading positions
  // in strictly ascending key order (the end of `items`) stay as they are, and only the rest
  // is sorted, then merged in.
  std::string otherScratch;
  const auto less = [&](const SortItem& a, const SortItem& b) {
    return KeyLess(keys, a, b, scratch, otherScratch);
  };
  std::size_t run = std::min<std::size_t>(count, 1);
  while (run < count && less(items[count - run], items[count - 1 - run])) ++run;
  const std::span<SortItem> rest = items.first(count - run);
  const std::span<SortItem> ordered = items.last(run);
  std::ranges::reverse(ordered);  // from the lowest position up: in key order
  if (run == count) return items;
  space.spare.resize(count);
  SortByKey(keys, rest, space.spare);
  const std::span<SortItem> sorted = space.spare;
  std::size_t fromRest = 0;
  std::size_t fromOrdered = 0;
  for (SortItem& next : sorted) {
    // On equal keys the rest, at higher positions, comes first.
    const bool takeRest = fromOrdered == ordered.size() ||
                          (fromRest < rest.size() && !less(ordered[fromOrdered], rest[fromRest]));
    next = takeRest ? rest[fromRest++] : ordered[fromOrdered++];
  }
  return sorted;
}

bool ZelDb::KeyLess(const IndexKeys& keys, const SortItem& a, const SortItem& b, std::string& scratchA,
                    std::string& scratchB) const {
  if (a.prefix != b.prefix) return a.prefix < b.prefix;
  // Keys hold no NUL, so equal prefixes of keys no longer than the prefix are equal keys.
  if (a.length <= kPrefixLength && b.length <= kPrefixLength) return false;
  // string_view compares unsigned, as the C runtime's string comparison does.
  return SortKeyOf(keys, a.slot, scratchA) < SortKeyOf(keys, b.slot, scratchB);
}

void ZelDb::SortByKey(const IndexKeys& keys, std::span<SortItem> items, std::span<SortItem> spare) const {
  const std::size_t count = items.size();
  SortByPrefix(items, spare);
  // Runs of equal prefixes with a key longer than the prefix: the bytes after it decide. A
  // prefix that one key alone holds decides by itself.
  for (std::size_t first = 0; first < count;) {
    std::size_t end = first + 1;
    bool longer = items[first].length > kPrefixLength;
    while (end < count && items[end].prefix == items[first].prefix)
      longer |= items[end++].length > kPrefixLength;
    if (longer && end - first > 1) SortByWholeKey(keys, items.subspan(first, end - first));
    first = end;
  }
}

void ZelDb::SortByPrefix(std::span<SortItem> items, std::span<SortItem> spare) {
  std::array<std::array<std::size_t, 256>, kPrefixLength> counts{};
  for (const SortItem& item : items)
    for (std::size_t byte = 0; byte < kPrefixLength; ++byte) ++counts[byte][(item.prefix >> (8 * byte)) & 0xFF];
  std::span<SortItem> from = items;
  std::span<SortItem> to = spare.first(items.size());
  for (std::size_t byte = 0; byte < kPrefixLength; ++byte) {
    std::array<std::size_t, 256>& count = counts[byte];
    if (std::ranges::find(count, items.size()) != count.end()) continue;
    std::size_t start = 0;
    for (std::size_t& bucket : count) start += std::exchange(bucket, start);
    for (const SortItem& item : from) to[count[(item.prefix >> (8 * byte)) & 0xFF]++] = item;
    std::swap(from, to);
  }
  if (from.data() != items.data()) std::ranges::copy(from, items.begin());
}

void ZelDb::SortByWholeKey(const IndexKeys& keys, std::span<SortItem> run) const {
  // Each key read once; formatted ones need a home that does not move.
  std::deque<std::string> formatted;
  std::vector<std::pair<std::string_view, SortItem>> keyed;
  keyed.reserve(run.size());
  for (const SortItem& item : run)
    keyed.emplace_back(SortKeyOf(keys, item.slot, formatted.emplace_back()), item);
  // string_view compares unsigned, as the C runtime's string comparison does.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < run.size(); ++i) run[i] = keyed[i].second;
}

std::vector<std::byte> ZelDb::HeaderToWrite() {
  assert(header_ != nullptr);
  Compact();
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
  if (const std::optional<std::span<const std::byte>> records = RecordsInWrittenOrder()) {
    output.Write(chunk);
    output.Write(*records);
    output.Commit();
    return;
  }
  chunk.reserve(kWriteChunk + chunk.size());
  for (std::uint32_t i = 0; i < SlotCount(); ++i) {
    View(WrittenSlot(i)).AppendTo(chunk);
    if (chunk.size() >= kWriteChunk) {
      output.Write(chunk);
      chunk.clear();
    }
  }
  output.Write(chunk);
  output.Commit();
}

std::optional<std::span<const std::byte>> ZelDb::RecordsInWrittenOrder() const {
  const auto size = static_cast<std::size_t>(dbTemplate_.GetRecordSize());
  // Records without bytes cannot be written; the record-wise path says so.
  if (!appended_.empty() || sortOrder_.size() == SlotCount() || (size == 0 && fileRecordCount_ > 0))
    return std::nullopt;
  return std::span<const std::byte>(fileRecords_.data(), fileRecordCount_ * size);
}

std::vector<std::byte> ZelDb::MakeFile() {
  std::vector<std::byte> file = HeaderToWrite();
  for (std::uint32_t i = 0; i < SlotCount(); ++i) View(WrittenSlot(i)).AppendTo(file);
  return file;
}

void ZelDb::KeepWrittenPositions() {
  Compact();
  writtenPositions_.resize(SlotCount());
  for (std::uint32_t position = 0; position < SlotCount(); ++position) writtenPositions_[WrittenSlot(position)] = position;
}

std::uint32_t ZelDb::PositionOf(std::uint32_t slot) const {
  return writtenPositions_.size() == SlotCount() ? writtenPositions_[slot] : slot;
}

void ZelDb::ExpandRecordSize() {
  auto* dexHeader = dynamic_cast<ZelDexHeader*>(header_.get());
  if (dexHeader == nullptr) RAISE(errors::kCannotExpandDbd, "Can't expand size of a DBD");
  Compact();
  const std::int32_t oldSize = dexHeader->GetRecordSize();
  const std::int32_t newSize = dbTemplate_.GetRecordSize();
  if (oldSize < newSize) {
    // Records are held at their template's size already: what lies past the old size goes.
    const auto kept = static_cast<std::size_t>(std::max(oldSize, 0));
    for (std::uint32_t slot = 0; slot < SlotCount(); ++slot) {
      const std::span<std::byte> bytes = SlotBytes(slot);
      if (kept < bytes.size()) std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(kept), bytes.end(), std::byte{0});
    }
    keyIndex_.reset();
  }
  dexHeader->SetRecordSize(newSize);
}

std::int32_t ZelDb::CheckRecordSize() const {
  assert(header_ != nullptr);
  if (header_->GetRecordSize() != dbTemplate_.GetRecordSize())
    RAISE(errors::kRecordSizeMismatch, "%s specifies %i bytes, %s specifies %i bytes", fileName_.c_str(),
          header_->GetRecordSize(), templatePath_.c_str(), dbTemplate_.GetRecordSize());
  return dbTemplate_.GetRecordSize();
}

void ZelDb::CreateIndex(const std::string& fileName, const IndexGen& generator,
                        const std::optional<std::string>& filterField, std::int32_t filterMask) {
  const std::string path = GetSimulatorDirectory() + "DATABASE\\" + fileName;
  MessageSink::Instance().Print("Creating index file %s\n", path.c_str());
  const platform::PageVector<std::byte> file = IndexFileOf(
      generator, filterField, filterMask, static_cast<std::int32_t>(os_.NowUtc()), keys_, sortOrder_, sortSpace_);
  OutputFile output(os_);
  if (const platform::Status status = output.Create(path, Leftovers::kRemove); status != platform::kOk)
    RAISE(status, "Unable to open file %s\n", path.c_str());
  for (std::size_t start = 0; start < file.size(); start += kWriteChunk)
    output.Write(std::span<const std::byte>(file).subspan(start, std::min(kWriteChunk, file.size() - start)));
  output.Commit();
}

platform::PageVector<std::byte> ZelDb::MakeIndexFile(const IndexGen& generator,
                                                     const std::optional<std::string>& filterField,
                                                     std::int32_t filterMask, std::int32_t timeStamp) const {
  IndexKeys keys;
  std::vector<std::int32_t> order;
  SortSpace space;
  return IndexFileOf(generator, filterField, filterMask, timeStamp, keys, order, space);
}

platform::PageVector<std::byte> ZelDb::IndexFileOf(const IndexGen& generator,
                                                   const std::optional<std::string>& filterField,
                                                   std::int32_t filterMask, std::int32_t timeStamp,
                                                   IndexKeys& keys, std::vector<std::int32_t>& order,
                                                   SortSpace& space) const {
  if (dynamic_cast<const ZelDbdHeader*>(header_.get()) == nullptr) RAISE(errors::kCannotSortDex, "Can't sort a DEX");
  Compact();
  // Every key afresh, into an emptied key table.
  keys.Clear(SlotCount());
  for (std::uint32_t slot = 0; slot < SlotCount(); ++slot) {
    ZelDbRecord record = View(slot, keys);
    generator.MakeKey(record);
  }
  const std::span<const SortItem> sorted = SortedItems(keys, space);

  const ZelDbTemplateEntry* filter = filterField ? &dbTemplate_.GetField(*filterField) : nullptr;
  // A text flag is one byte, which a field of width 0 at the record's end does not hold.
  if (filter != nullptr && filter->type == 'C' && filter->offset >= dbTemplate_.GetRecordSize())
    RAISE(errors::kInvalidFile, "Invalid file");
  const auto excluded = [&](std::span<const std::byte> record) {
    if (filter == nullptr) return false;
    const std::byte* flags = record.data() + filter->offset;
    if (filter->type == 'C') return (std::to_integer<std::uint8_t>(*flags) & (filterMask & 0xFF)) == 0;
    if (filter->type == 'I') return (LoadLeInt32(flags) & filterMask) == 0;
    return false;
  };

  const std::int32_t keyWidth = generator.GetWidth();
  if (keyWidth < 0 || keyWidth > std::numeric_limits<std::int32_t>::max() - 4)
    RAISE(errors::kInvalidFile, "Invalid file");
  const auto width = static_cast<std::size_t>(keyWidth);
  const std::uint64_t recordSize = static_cast<std::uint64_t>(header_->GetRecordSize());

  // Entries first, behind room for the header, which states their count. Room for an entry
  // per record, zero-filled (a short key's padding), cut to the entries made.
  const std::size_t entrySize = width + DbiFormat::kRecordOffsetSize;
  platform::PageVector<std::byte> file(DbiFormat::kHeaderSize + sorted.size() * entrySize);
  order.resize(sorted.size());
  std::uint32_t entryCount = 0;
  std::string scratch;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const SortItem& item = sorted[i];
    const std::uint32_t slot = item.slot;
    order[i] = static_cast<std::int32_t>(slot);
    if (excluded(SlotBytes(slot)) || item.length == 0) continue;
    std::byte* entry = file.data() + DbiFormat::kHeaderSize + entryCount * entrySize;
    if (item.length <= kPrefixLength) {
      // The prefix is the whole key, zero-padded as the entry is: the key text need not be read
      // again, from wherever it lies.
      for (std::size_t j = 0; j < std::min(kPrefixLength, width); ++j)
        entry[j] = static_cast<std::byte>(item.prefix >> (8 * (kPrefixLength - 1 - j)));
    } else {
      const std::string_view key = SortKeyOf(keys, slot, scratch);
      std::memcpy(entry, key.data(), std::min(key.size(), width));
    }
    const std::uint64_t recordOffset = ZelDbdHeader::kSize + std::uint64_t{PositionOf(slot)} * recordSize;
    StoreLe32(entry + width, static_cast<std::uint32_t>(recordOffset));
    ++entryCount;
  }
  file.resize(DbiFormat::kHeaderSize + entryCount * entrySize);

  const std::span<std::byte> header(file.data(), DbiFormat::kHeaderSize);
  std::memcpy(&header[DbiFormat::kSignatureOffset], DbiFormat::kSignature, sizeof DbiFormat::kSignature);
  StoreLe32(&header[DbiFormat::kVersionOffset], DbiFormat::kVersion);
  StoreLeInt32(&header[DbiFormat::kTimeStampOffset], timeStamp);
  StoreLe32(&header[DbiFormat::kEntryCountOffset], entryCount);
  StoreLe32(&header[DbiFormat::kEntrySizeOffset], static_cast<std::uint32_t>(keyWidth) + DbiFormat::kRecordOffsetSize);
  const std::string keyName = generator.GetName();
  std::memcpy(&header[DbiFormat::kKeyNameOffset], keyName.data(), std::min(keyName.size(), DbiFormat::kKeyNameWidth));
  header[DbiFormat::kKeyTypeOffset] = std::byte{DbiFormat::kKeyType};
  StoreLeInt32(&header[DbiFormat::kKeyWidthOffset], keyWidth);

  return file;
}
