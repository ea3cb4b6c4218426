/*
 * Works on the exchange header directly in its byte array: the getters decode from it, the setters
 * write into it, and Bytes returns it unchanged.
 */
#include "DbLib/ZelDexHeader.h"

#include <algorithm>
#include <cassert>

#include "PodLib/ByteOrder.h"

std::int32_t ZelDexHeader::GetRecordCount() const { return LoadLeInt32(&bytes_[kRecordCountOffset]); }

std::int32_t ZelDexHeader::GetRecordSize() const { return LoadLeInt32(&bytes_[kRecordSizeOffset]); }

std::size_t ZelDexHeader::ReadFromMemory(std::span<const std::byte> bytes) {
  assert(bytes.size() >= kSize);
  std::copy_n(bytes.begin(), kSize, bytes_.begin());
  return kSize;
}

std::vector<std::byte> ZelDexHeader::Bytes(std::int64_t /*nowUtc*/) { return {bytes_.begin(), bytes_.end()}; }

std::string ZelDexHeader::GetName() const {
  const auto* first = reinterpret_cast<const char*>(bytes_.data());
  return {first, std::find(first, first + kNameWidth, '\0')};
}

void ZelDexHeader::SetRecordCount(std::int32_t count) { StoreLeInt32(&bytes_[kRecordCountOffset], count); }

void ZelDexHeader::SetRecordSize(std::int32_t size) { StoreLeInt32(&bytes_[kRecordSizeOffset], size); }

void ZelDexHeader::SetName(const std::string& name) {
  // The record size and count follow directly after the 32 name bytes, so a longer name must not
  // get here.
  assert(HoldsName(name));
  // Without clearing, "A.DBD" stored over "AIRPORT.DBD" would read back as "A.DBDRT.DBD".
  std::fill_n(bytes_.begin(), kNameWidth, std::byte{0});
  std::transform(name.begin(), name.end(), bytes_.begin(), [](char c) { return static_cast<std::byte>(c); });
}
