#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Every file format of this system is little-endian. These raw loads and stores do no bounds
// checking: only code that has checked the range calls them.

inline std::uint16_t LoadLe16(const std::byte* p) {
  return static_cast<std::uint16_t>(std::to_integer<std::uint16_t>(p[0]) |
                                    std::to_integer<std::uint16_t>(p[1]) << 8);
}

inline std::uint32_t LoadLe32(const std::byte* p) {
  return std::to_integer<std::uint32_t>(p[0]) | std::to_integer<std::uint32_t>(p[1]) << 8 |
         std::to_integer<std::uint32_t>(p[2]) << 16 | std::to_integer<std::uint32_t>(p[3]) << 24;
}

inline std::int32_t LoadLeInt32(const std::byte* p) { return static_cast<std::int32_t>(LoadLe32(p)); }

inline double LoadLeDouble(const std::byte* p) {
  const std::uint64_t bits = LoadLe32(p) | std::uint64_t{LoadLe32(p + 4)} << 32;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline void StoreLe32(std::byte* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::byte>(value >> (8 * i));
}

inline void StoreLeInt32(std::byte* p, std::int32_t value) {
  StoreLe32(p, static_cast<std::uint32_t>(value));
}

inline void StoreLeDouble(std::byte* p, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  StoreLe32(p, static_cast<std::uint32_t>(bits));
  StoreLe32(p + 4, static_cast<std::uint32_t>(bits >> 32));
}

// True when [offset, offset + length) lies within `size` bytes. Cannot wrap.
constexpr bool FitsWithin(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}
