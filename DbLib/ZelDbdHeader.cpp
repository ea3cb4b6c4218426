/*
 * Keeps the header as one byte array and decodes or patches its little-endian integers in place on
 * each call, so no separate fields need to be kept in step with the bytes.
 */
#include "DbLib/ZelDbdHeader.h"

#include <algorithm>
#include <cassert>

#include "PodLib/ByteOrder.h"

std::int32_t ZelDbdHeader::GetRecordCount() const { return LoadLeInt32(&bytes_[kRecordCountOffset]); }

std::int32_t ZelDbdHeader::GetRecordSize() const { return LoadLeInt32(&bytes_[kRecordSizeOffset]); }

std::size_t ZelDbdHeader::ReadFromMemory(std::span<const std::byte> bytes) {
  assert(bytes.size() >= kSize);
  std::copy_n(bytes.begin(), kSize, bytes_.begin());
  return kSize;
}

std::vector<std::byte> ZelDbdHeader::Bytes(std::int64_t nowUtc) {
  // The stamp stays in the held header, as a later write would find it.
  StoreLeInt32(&bytes_[kTimeStampOffset], static_cast<std::int32_t>(nowUtc));
  return {bytes_.begin(), bytes_.end()};
}

std::string ZelDbdHeader::GetName() const {
  const auto* first = reinterpret_cast<const char*>(bytes_.data());
  // The search stops at the field's end, so a name filling all 12 bytes comes back whole without a
  // terminator.
  return {first, std::find(first, first + kNameWidth, '\0')};
}

void ZelDbdHeader::SetRecordCount(std::int32_t count) { StoreLeInt32(&bytes_[kRecordCountOffset], count); }
