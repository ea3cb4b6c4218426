#include "DbLib/ZelDb.h"

#include <algorithm>
#include <cassert>
#include <cstring>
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

namespace {

constexpr std::int64_t kMaxBytes = std::numeric_limits<std::int32_t>::max();
// Output is handed to the system in pieces of about this size, not one call per record.
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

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

bool HoldsField(const ZelDbRecord& record, const ZelDbTemplateEntry& field) {
  return FitsWithin(static_cast<std::uint64_t>(field.offset), static_cast<std::uint64_t>(field.width),
                    record.Data().size());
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

ZelDb::ZelDb(platform::Platform& os) : os_(os) {}

ZelDb::~ZelDb() { Reset(); }

void ZelDb::Reset() {
  records_.clear();
  removedCount_ = 0;
  keyIndex_.reset();
  header_.reset();
  sortOrder_.clear();
}

void ZelDb::Open(const FileImage& image) {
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

  if (isDex) {
    const std::string name = header_->GetName();
    templatePath_ = "DATABASE\\" + name.substr(0, name.find('.')) + ".DBT";
  } else {
    templatePath_ = fileName_.substr(0, fileName_.find('.')) + ".DBT";
  }
  dbTemplate_.Load(templatePath_, os_);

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

  records_.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    const std::span<const std::byte> source =
        bytes.subspan(headerSize + static_cast<std::size_t>(i * recordSize), static_cast<std::size_t>(recordSize));
    records_.push_back(std::make_unique<ZelDbRecord>(dbTemplate_, source));
  }
}

const ZelDbRecord& ZelDb::GetRecord(std::int32_t position) const {
  Compact();
  if (position < 0 || position >= GetRecordCount())
    RAISE(errors::kRecordOutOfRange, "Asked for record %i when only %i available", position, GetRecordCount());
  return *records_[static_cast<std::size_t>(position)];
}

ZelDbRecord& ZelDb::GetRecord(std::int32_t position) {
  const ZelDbRecord& record = std::as_const(*this).GetRecord(position);
  keyIndex_.reset();  // the caller may change the key through the record
  return const_cast<ZelDbRecord&>(record);
}

const ZelDbRecord* ZelDb::FindRecord(const ZelDbRecord& probe, std::int32_t fieldIndex) {
  return FindMutable(probe, fieldIndex);
}

ZelDbRecord* ZelDb::FindMutable(const ZelDbRecord& probe, std::int32_t fieldIndex) {
  if (fieldIndex < 0) return nullptr;
  if (fieldIndex == 0) {
    const std::uint32_t slot = FindSlot(probe);
    return slot == RecordKeyIndex::kNone ? nullptr : records_[slot].get();
  }
  const ZelDbTemplateEntry& field = dbTemplate_.GetFieldAt(fieldIndex);
  if (!HoldsField(probe, field)) RAISE(errors::kRecordSizeMismatch, "Assigning mismatched records");
  const std::string_view key = ProbeKey(probe, field);
  for (const std::unique_ptr<ZelDbRecord>& record : records_) {
    if (record == nullptr || !HoldsField(*record, field)) continue;
    // A key of width 0 matches every record; such a record may hold no bytes at all, and
    // memcmp must not be handed its null pointer even for no bytes.
    if (key.empty() || std::memcmp(record->Data().data() + field.offset, key.data(), key.size()) == 0)
      return record.get();
  }
  return nullptr;
}

std::uint32_t ZelDb::FindSlot(const ZelDbRecord& probe) {
  const ZelDbTemplateEntry& field = dbTemplate_.GetFieldAt(0);
  if (!HoldsField(probe, field)) RAISE(errors::kRecordSizeMismatch, "Assigning mismatched records");
  return KeyIndex().Find(probe.Data());
}

RecordKeyIndex& ZelDb::KeyIndex() {
  if (!keyIndex_) {
    const ZelDbTemplateEntry& field = dbTemplate_.GetFieldAt(0);
    keyIndex_.emplace(field.offset, field.width, field.type == 'C', records_);
    keyIndex_->Reserve(records_.size());
    for (std::size_t slot = 0; slot < records_.size(); ++slot) {
      const ZelDbRecord* record = records_[slot].get();
      if (record != nullptr && HoldsField(*record, field)) keyIndex_->Add(static_cast<std::uint32_t>(slot));
    }
  }
  return *keyIndex_;
}

std::uint32_t ZelDb::SlotOf(const ZelDbRecord& record) {
  const auto isIt = [&](std::uint32_t slot) { return records_[slot].get() == &record; };
  if (dbTemplate_.GetFieldCount() > 0 && HoldsField(record, dbTemplate_.GetFieldAt(0)))
    return KeyIndex().FindSlotIf(record.Data(), isIt);
  // Not indexed: a record too short for the key field, or a template without fields.
  for (std::size_t slot = 0; slot < records_.size(); ++slot) {
    if (isIt(static_cast<std::uint32_t>(slot))) return static_cast<std::uint32_t>(slot);
  }
  return RecordKeyIndex::kNone;
}

void ZelDb::RemoveRecord(const ZelDbRecord& record) {
  if (const std::uint32_t slot = SlotOf(record); slot != RecordKeyIndex::kNone) Vacate(slot);
}

void ZelDb::Vacate(std::uint32_t slot) {
  ZelDbRecord& record = *records_[slot];
  if (keyIndex_ && dbTemplate_.GetFieldCount() > 0 && HoldsField(record, dbTemplate_.GetFieldAt(0)))
    keyIndex_->Remove(slot);
  records_[slot].reset();
  ++removedCount_;
}

void ZelDb::Compact() const {
  if (removedCount_ == 0) return;
  std::erase(records_, nullptr);
  removedCount_ = 0;
  keyIndex_.reset();
}

void ZelDb::AddOrReplace(const ZelDbRecord& record, std::int32_t keyFieldIndex) {
  ZelDbRecord* found = FindMutable(record, keyFieldIndex);
  if (found == nullptr) {
    Append(record);
    return;
  }
  MessageSink::Instance().Print("Replacing record %s\n", found->GetFieldText(0).c_str());
  found->Assign(record);
  // Matching on field 0 leaves its normalized bytes as they were; on another field the key
  // may have changed.
  if (keyFieldIndex != 0) keyIndex_.reset();
}

void ZelDb::Append(const ZelDbRecord& record) {
  MessageSink::Instance().Print("Adding record %s\n", record.GetFieldText(0).c_str());
  records_.push_back(std::make_unique<ZelDbRecord>(record));
  const ZelDbRecord& added = *records_.back();
  if (keyIndex_ && HoldsField(added, dbTemplate_.GetFieldAt(0)))
    keyIndex_->Add(static_cast<std::uint32_t>(records_.size() - 1));
  if (header_) header_->SetRecordCount(GetRecordCount());
}

void ZelDb::Merge(const ZelDb& dex) {
  assert(&dex != this);
  for (const std::unique_ptr<ZelDbRecord>& change : dex.records_) {
    if (change == nullptr) continue;
    if (!IsDeletion(*change)) {
      AddOrReplace(*change, 0);
      continue;
    }
    if (const std::uint32_t slot = FindSlot(*change); slot != RecordKeyIndex::kNone) {
      MessageSink::Instance().Print("Deleting record %s\n", change->GetFieldText(0).c_str());
      Vacate(slot);
    } else {
      MessageSink::Instance().Print("Record %s already deleted.\n", change->GetFieldText(0).c_str());
    }
  }
}

void ZelDb::Sort() {
  Compact();
  const std::size_t count = records_.size();
  // Each key is made once: texts computed for records without an index key live in
  // `fieldTexts`, reserved up front so the views into them stay valid.
  std::vector<std::string> fieldTexts;
  fieldTexts.reserve(count);
  struct Item {
    std::uint64_t prefix;  // the first 8 bytes, big-endian, zero-padded: orders as the bytes do
    std::string_view key;
    std::int32_t position;
  };
  std::vector<Item> items(count);
  for (std::size_t i = 0; i < count; ++i) {
    const ZelDbRecord& record = *records_[i];
    std::string_view key = record.GetKey();
    if (key.empty()) key = fieldTexts.emplace_back(record.GetFieldText(0));
    key = CText(key);
    std::uint64_t prefix = 0;
    for (std::size_t j = 0; j < 8; ++j)
      prefix = prefix << 8 | (j < key.size() ? static_cast<unsigned char>(key[j]) : 0u);
    items[i] = {prefix, key, static_cast<std::int32_t>(i)};
  }
  // Keys hold no NUL, so zero padding sorts a key before its extensions, and equal prefixes
  // leave only the bytes after the eighth to compare (string_view compares them unsigned, as
  // the C runtime's string comparison does). Equal keys: the higher position first.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    if (a.key.size() > 8 || b.key.size() > 8) {
      if (const int order = a.key.substr(std::min<std::size_t>(8, a.key.size()))
                                .compare(b.key.substr(std::min<std::size_t>(8, b.key.size())));
          order != 0)
        return order < 0;
    }
    return a.position > b.position;
  });
  sortOrder_.resize(count);
  for (std::size_t i = 0; i < count; ++i) sortOrder_[i] = items[i].position;
}

void ZelDb::Write(const std::string& path) {
  assert(header_ != nullptr);
  Compact();
  std::vector<const ZelDbRecord*> ordered;
  ordered.reserve(records_.size());
  if (sortOrder_.size() == records_.size()) {
    for (const std::int32_t position : sortOrder_) ordered.push_back(records_[static_cast<std::size_t>(position)].get());
  } else {
    // No sort order, or one left from before later changes: list order.
    for (const std::unique_ptr<ZelDbRecord>& record : records_) ordered.push_back(record.get());
  }
  header_->SetRecordCount(GetRecordCount());
  WriteFile(path, header_->Bytes(os_.NowUtc()), ordered);
}

void ZelDb::WriteFile(const std::string& path, const std::vector<std::byte>& header,
                      const std::vector<const ZelDbRecord*>& records) {
  OutputFile output(os_);
  if (const platform::Status status = output.Create(path); status != platform::kOk)
    RAISE(status, "Unable to open file %s\n", path.c_str());
  std::vector<std::byte> chunk;
  chunk.reserve(kWriteChunk + header.size());
  chunk.insert(chunk.end(), header.begin(), header.end());
  for (const ZelDbRecord* record : records) {
    record->AppendTo(chunk);
    if (chunk.size() >= kWriteChunk) {
      output.Write(chunk);
      chunk.clear();
    }
  }
  if (!chunk.empty()) output.Write(chunk);
  output.Commit();
}

void ZelDb::ExpandRecordSize() {
  auto* dexHeader = dynamic_cast<ZelDexHeader*>(header_.get());
  if (dexHeader == nullptr) RAISE(errors::kCannotExpandDbd, "Can't expand size of a DBD");
  Compact();
  const std::int32_t oldSize = dexHeader->GetRecordSize();
  const std::int32_t newSize = dbTemplate_.GetRecordSize();
  if (oldSize < newSize) {
    for (const std::unique_ptr<ZelDbRecord>& record : records_) record->Expand(oldSize);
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
  const std::vector<std::byte> file =
      MakeIndexFile(generator, filterField, filterMask, static_cast<std::int32_t>(os_.NowUtc()));
  OutputFile output(os_);
  if (const platform::Status status = output.Create(path); status != platform::kOk)
    RAISE(status, "Unable to open file %s\n", path.c_str());
  for (std::size_t start = 0; start < file.size(); start += kWriteChunk)
    output.Write(std::span<const std::byte>(file).subspan(start, std::min(kWriteChunk, file.size() - start)));
  output.Commit();
}

std::vector<std::byte> ZelDb::MakeIndexFile(const IndexGen& generator, const std::optional<std::string>& filterField,
                                            std::int32_t filterMask, std::int32_t timeStamp) {
  if (dynamic_cast<const ZelDbdHeader*>(header_.get()) == nullptr) RAISE(errors::kCannotSortDex, "Can't sort a DEX");
  Compact();
  for (const std::unique_ptr<ZelDbRecord>& record : records_) generator.MakeKey(*record);
  Sort();

  const ZelDbTemplateEntry* filter = filterField ? &dbTemplate_.GetField(*filterField) : nullptr;
  // A text flag is one byte, which a field of width 0 at the record's end does not hold.
  if (filter != nullptr && filter->type == 'C' && filter->offset >= dbTemplate_.GetRecordSize())
    RAISE(errors::kInvalidFile, "Invalid file");
  const auto excluded = [&](const ZelDbRecord& record) {
    if (filter == nullptr) return false;
    const std::byte* flags = record.Data().data() + filter->offset;
    if (filter->type == 'C') return (std::to_integer<std::uint8_t>(*flags) & (filterMask & 0xFF)) == 0;
    if (filter->type == 'I') return (LoadLeInt32(flags) & filterMask) == 0;
    return false;
  };

  const std::int32_t keyWidth = generator.GetWidth();
  if (keyWidth < 0 || keyWidth > std::numeric_limits<std::int32_t>::max() - 4)
    RAISE(errors::kInvalidFile, "Invalid file");
  const auto width = static_cast<std::size_t>(keyWidth);
  const std::uint64_t recordSize = static_cast<std::uint64_t>(header_->GetRecordSize());

  // Entries first, behind room for the header, which states their count.
  std::vector<std::byte> file(DbiFormat::kHeaderSize);
  std::uint32_t entryCount = 0;
  for (const std::int32_t position : sortOrder_) {
    const ZelDbRecord& record = *records_[static_cast<std::size_t>(position)];
    if (excluded(record)) continue;
    const std::string fallback = record.GetKey().empty() ? record.GetFieldText(0) : std::string();
    const std::string_view key = CText(record.GetKey().empty() ? std::string_view(fallback) : record.GetKey());
    if (key.empty()) continue;
    const std::size_t start = file.size();
    file.resize(start + width + DbiFormat::kRecordOffsetSize);
    std::memcpy(file.data() + start, key.data(), std::min(key.size(), width));
    const std::uint64_t recordOffset = ZelDbdHeader::kSize + static_cast<std::uint64_t>(position) * recordSize;
    StoreLe32(&file[start + width], static_cast<std::uint32_t>(recordOffset));
    ++entryCount;
  }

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
