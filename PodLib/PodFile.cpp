#include "PodLib/PodFile.h"

#include <cassert>
#include <cstring>
#include <span>

#include "PodLib/ByteOrder.h"
#include "PodLib/PodFormat.h"
#include "common/MessageSink.h"
#include "common/Raise.h"

namespace {

// Where the parts of an archive lie, once checked against the file's size.
struct Layout {
  int version = 0;
  std::uint32_t count = 0;
  std::uint64_t directoryOffset = 0;
  std::uint64_t nameTableOffset = 0;
  std::uint64_t nameTableSize = 0;
};

// Checks everything a lookup will touch: every offset and length comes from the file, so each
// range is compared with the bytes that remain (in 64 bits, never as a sum that could wrap).
// Returns 0, errors::kInvalidSignature or errors::kDamagedArchive.
std::uint32_t ReadLayout(std::span<const std::byte> bytes, Layout& layout) {
  const std::uint64_t size = bytes.size();
  if (size < PodFormat::kSignatureSize) return errors::kInvalidSignature;
  const std::string_view signature(reinterpret_cast<const char*>(bytes.data()), PodFormat::kSignatureSize);
  std::uint64_t headerSize = 0;
  if (signature == PodFormat::kPod2Signature) {
    layout.version = 2;
    headerSize = PodFormat::kPod2HeaderSize;
  } else if (signature == PodFormat::kPod3Signature) {
    layout.version = 3;
    headerSize = PodFormat::kPod3HeaderSize;
  } else {
    return errors::kInvalidSignature;
  }
  if (size < headerSize) return errors::kDamagedArchive;

  layout.count = LoadLe32(&bytes[PodFormat::kEntryCountOffset]);
  layout.directoryOffset =
      layout.version == 2 ? PodFormat::kPod2HeaderSize : LoadLe32(&bytes[PodFormat::kDirectoryStartOffset]);
  const std::uint64_t directorySize = std::uint64_t{layout.count} * PodFormat::kEntrySize;
  if (!FitsWithin(layout.directoryOffset, directorySize, size)) return errors::kDamagedArchive;
  layout.nameTableOffset = layout.directoryOffset + directorySize;

  // The lookup by name walks the table name by name, so each of the count names needs its
  // terminator inside the file.
  std::uint64_t position = layout.nameTableOffset;
  for (std::uint32_t index = 0; index < layout.count; ++index) {
    const void* terminator = std::memchr(bytes.data() + position, 0, size - position);
    if (terminator == nullptr) return errors::kDamagedArchive;
    position = static_cast<std::uint64_t>(static_cast<const std::byte*>(terminator) - bytes.data()) + 1;
  }
  layout.nameTableSize = position - layout.nameTableOffset;

  // The table ends in a terminator, so a name that starts inside it also ends inside it.
  for (std::uint32_t index = 0; index < layout.count; ++index) {
    const std::byte* entry =
        bytes.data() + layout.directoryOffset + std::uint64_t{index} * PodFormat::kEntrySize;
    if (LoadLe32(entry + PodFormat::kEntryNameOffset) >= layout.nameTableSize) return errors::kDamagedArchive;
    if (!FitsWithin(LoadLe32(entry + PodFormat::kEntryDataOffset),
                    LoadLe32(entry + PodFormat::kEntrySizeOffset), size))
      return errors::kDamagedArchive;
  }
  return 0;
}

// Compares ignoring the case of the ASCII letters only; every other byte must match.
bool SameIgnoringAsciiCase(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (std::size_t i = 0; i < left.size(); ++i)
    if (fold(left[i]) != fold(right[i])) return false;
  return true;
}

}  // namespace

PodFile::PodFile(platform::Platform& os) : mapping_(os) {}

int PodFile::Open(const std::string& path) {
  Close();
  mapping_.Open(path);
  Layout layout;
  if (const std::uint32_t code = ReadLayout(mapping_.Bytes(), layout); code != 0) {
    Close();
    if (code == errors::kInvalidSignature) RAISE(code, "Invalid signature (not a POD?)\n");
    RAISE(code, "Damaged archive %s", path.c_str());
  }
  header_ = mapping_.GetData();
  directory_ = header_ + layout.directoryOffset;
  nameTable_ = reinterpret_cast<const char*>(header_ + layout.nameTableOffset);
  nameTableSize_ = static_cast<std::uint32_t>(layout.nameTableSize);
  count_ = static_cast<int>(layout.count);  // at most a twentieth of a 32-bit size
  version_ = layout.version;
  return 0;
}

void PodFile::Close() {
  mapping_.Close();
  header_ = nullptr;
  directory_ = nullptr;
  nameTable_ = nullptr;
  nameTableSize_ = 0;
  count_ = 0;
  version_ = 0;
}

int PodFile::GetCount() const { return count_; }

PodEntry PodFile::GetEntry(int index) const {
  if (index < 0 || index >= count_) {
    MessageSink::Instance().Print("Invalid index\n");
    return {};
  }
  const std::byte* entry = directory_ + static_cast<std::size_t>(index) * PodFormat::kEntrySize;
  const std::uint32_t nameOffset = LoadLe32(entry + PodFormat::kEntryNameOffset);
  assert(nameOffset < nameTableSize_);
  return PodEntry(entry, nameTable_ + nameOffset, header_);
}

PodEntry PodFile::FindEntry(std::string_view name) const {
  const char* current = nameTable_;
  for (int index = 0; index < count_; ++index) {
    const std::size_t length = std::strlen(current);  // Open found its terminator
    assert(current + length < nameTable_ + nameTableSize_);
    if (SameIgnoringAsciiCase(name, std::string_view(current, length))) return GetEntry(index);
    current += length + 1;
  }
  return {};
}

std::string PodFile::GetName() const { return mapping_.GetName(); }

std::string PodFile::GetDescription() const {
  if (header_ == nullptr) return {};
  // Open checked that the whole header lies inside the file; the field need not end in a zero.
  const std::string_view field(reinterpret_cast<const char*>(header_ + PodFormat::kDescriptionOffset),
                               PodFormat::kTextFieldSize);
  return std::string(field.substr(0, field.find('\0')));
}
