#include "PodLib/PodWriter.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <numeric>
#include <span>

#include "PodLib/ByteOrder.h"
#include "PodLib/OutputFile.h"
#include "common/Raise.h"
#include "platform/ReadAhead.h"

namespace {

// Copies at most 79 bytes of `text` into the 80-byte field at `field`, which is zero already,
// so the field always ends in a zero byte.
void StoreText(std::byte* field, const std::string& text) {
  std::memcpy(field, text.data(), std::min(text.size(), PodFormat::kMaxTextLength));
}

void StoreSignature(std::byte* header, std::string_view signature) {
  std::memcpy(header + PodFormat::kSignatureOffset, signature.data(), PodFormat::kSignatureSize);
}

}  // namespace

PodWriter::PodWriter(platform::Platform& os) : os_(os) {}

void PodWriter::InitPod2(const std::string& description) {
  std::fill(header_.begin(), header_.begin() + PodFormat::kPod2HeaderSize, std::byte{0});
  StoreSignature(header_.data(), PodFormat::kPod2Signature);
  StoreText(&header_[PodFormat::kDescriptionOffset], description);
  version_ = 2;
}

void PodWriter::InitPod3(const std::string& description, std::uint32_t firstNumber,
                         std::uint32_t secondNumber, const std::string& author,
                         const std::string& copyright) {
  InitPod2(description);
  StoreSignature(header_.data(), PodFormat::kPod3Signature);
  std::fill(header_.begin() + PodFormat::kPod2HeaderSize, header_.end(), std::byte{0});
  StoreLe32(&header_[PodFormat::kAllOnesOffset], PodFormat::kAllOnes);
  StoreLe32(&header_[PodFormat::kFirstNumberOffset], firstNumber);
  StoreLe32(&header_[PodFormat::kSecondNumberOffset], secondNumber);
  StoreText(&header_[PodFormat::kAuthorOffset], author);
  StoreText(&header_[PodFormat::kCopyrightOffset], copyright);
  version_ = 3;
}

int PodWriter::AddFile(const FileImage& image) {
  contents_.push_back(image);
  return static_cast<int>(contents_.size() - 1);
}

void PodWriter::Write(const std::string& path, Leftovers leftovers) {
  assert(version_ == 2 || version_ == 3);
  const bool pod3 = version_ == 3;

  // Names are compared as the zero-terminated texts they become in the name table, byte by
  // byte and unsigned, so letter case matters (image names are upper case already).
  std::vector<std::string> names;
  names.reserve(contents_.size());
  for (const FileImage& image : contents_) names.push_back(image.GetName());
  std::vector<std::size_t> order(contents_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t left, std::size_t right) {
    return std::strcmp(names[left].c_str(), names[right].c_str()) < 0;
  });

  // In 64 bits, so that an archive too large for the format's 32-bit offsets is refused
  // instead of written with offsets that wrapped.
  std::uint64_t nameTableSize = 0;
  std::uint64_t dataSize = 0;
  for (std::size_t index : order) {
    nameTableSize += std::strlen(names[index].c_str()) + 1;
    dataSize += contents_[index].Length();
  }
  const std::uint64_t directorySize = std::uint64_t{contents_.size()} * PodFormat::kEntrySize;
  const std::uint64_t headerSize = pod3 ? PodFormat::kPod3HeaderSize : PodFormat::kPod2HeaderSize;
  if (headerSize + directorySize + nameTableSize + dataSize > 0xFFFF'FFFF)
    RAISE(platform::kErrorFileTooLarge, "Unable to write to %s", path.c_str());
  const std::uint64_t firstDataOffset = pod3 ? headerSize : headerSize + directorySize + nameTableSize;

  std::vector<std::byte> directory(directorySize);
  std::vector<std::byte> nameTable;
  nameTable.reserve(nameTableSize);
  std::uint64_t dataOffset = firstDataOffset;
  std::byte* entry = directory.data();
  for (std::size_t index : order) {
    const FileImage& image = contents_[index];
    StoreLe32(entry + PodFormat::kEntryNameOffset, static_cast<std::uint32_t>(nameTable.size()));
    StoreLe32(entry + PodFormat::kEntrySizeOffset, image.Length());
    StoreLe32(entry + PodFormat::kEntryDataOffset, static_cast<std::uint32_t>(dataOffset));
    StoreLeInt32(entry + PodFormat::kEntryTimeStampOffset, image.TimeStamp());
    entry += PodFormat::kEntrySize;
    dataOffset += image.Length();
    const char* name = names[index].c_str();
    const auto* nameBytes = reinterpret_cast<const std::byte*>(name);
    nameTable.insert(nameTable.end(), nameBytes, nameBytes + std::strlen(name) + 1);
  }

  StoreLe32(&header_[PodFormat::kEntryCountOffset], static_cast<std::uint32_t>(contents_.size()));
  if (pod3) {
    StoreLe32(&header_[PodFormat::kDirectoryStartOffset],
              static_cast<std::uint32_t>(firstDataOffset + dataSize));
    StoreLe32(&header_[PodFormat::kNameTableSizeOffset], static_cast<std::uint32_t>(nameTableSize));
  }

  // The archive is written under a temporary name and moved into place only when complete,
  // so a half-written archive never stands under its real name.
  OutputFile output(os_);
  if (const platform::Status status = output.Create(path, leftovers); status != platform::kOk)
    RAISE(status, "Unable to open %s", path.c_str());
  const auto writeData = [&] {
    // A piece at a time, a loose file's pieces let go of once written and its mapping once all
    // its bytes are out: the pages of a large archive's files are never all held together.
    for (std::size_t index : order) {
      const std::span<const std::byte> bytes = contents_[index].Bytes();
      for (std::size_t start = 0; start < bytes.size(); start += OutputFile::kWriteBackChunk) {
        const std::span<const std::byte> piece =
            bytes.subspan(start, std::min(OutputFile::kWriteBackChunk, bytes.size() - start));
        platform::ReadAhead(piece);
        output.Write(piece);
        contents_[index].ReleasePages(piece);
      }
      contents_[index].Close();
    }
  };
  output.Write(std::span(header_).first(headerSize));
  if (pod3) writeData();
  output.Write(directory);
  output.Write(nameTable);
  if (!pod3) writeData();
  output.Commit();
}
