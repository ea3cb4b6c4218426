/*
 * Builds and reads binary test data with the lowest byte first, whatever the host's byte order.
 * The appending calls of ByteBuilder all end in U8 and return the builder, so a fixture is written
 * as one chain in file order. ReadU32 reverses U32 at a given offset.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "tests/support/TempDir.h"

// Builds test fixtures byte by byte, independently of the code under test.
class ByteBuilder {
 public:
  ByteBuilder& U8(std::uint8_t value) {
    bytes_.push_back(static_cast<std::byte>(value));
    return *this;
  }
  ByteBuilder& U32(std::uint32_t value) {
    // The cast keeps the low eight bits of each shift: 0x01020304 is appended as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) U8(static_cast<std::uint8_t>(value >> shift));
    return *this;
  }
  ByteBuilder& I32(std::int32_t value) { return U32(static_cast<std::uint32_t>(value)); }
  ByteBuilder& F64(double value) {
    std::uint64_t bits;
    // Copies the bit pattern, since a cast would convert the number instead.
    std::memcpy(&bits, &value, sizeof bits);
    for (int shift = 0; shift < 64; shift += 8) U8(static_cast<std::uint8_t>(bits >> shift));
    return *this;
  }
  // Appends `text` and pads with zero bytes to `width` (cut to `width` when longer).
  ByteBuilder& Text(std::string_view text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) U8(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    return *this;
  }
  ByteBuilder& Raw(std::string_view text) { return Text(text, text.size()); }
  ByteBuilder& Zeros(std::size_t count) { return Text({}, count); }

  const Bytes& Get() const { return bytes_; }
  std::size_t Size() const { return bytes_.size(); }

 private:
  Bytes bytes_;
};

inline std::uint32_t ReadU32(const Bytes& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  // Starts at the highest byte, so each shift makes room for the next lower one: 04 03 02 01 gives
  // 0x01020304.
  for (int i = 3; i >= 0; --i) value = value << 8 | std::to_integer<std::uint32_t>(bytes.at(offset + i));
  return value;
}
