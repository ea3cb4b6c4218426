#pragma once

#include <cstddef>
#include <cstdint>

// The index file (.DBI): a 68-byte header, then entryCount entries of entrySize bytes, all
// integers little-endian. Bytes 12, 16 and 20 hold time stamp, count and item size as in the
// DBD header; bytes 56 to 67 describe the key as a template field would.
//   0  "indx"            4  0                  8  version (1)      12 time stamp (UTC seconds)
//   16 entry count       20 entry size         24 32 zero bytes
//   56 key name (4 chars, zero-padded)  60 0   61 key type 'C'     62 2 zero bytes
//   64 key width
// An entry is the key (keyWidth bytes, zero-padded, no terminator when full) followed by the
// record's byte offset in the DBD file: DBD header size + position * record size.
namespace DbiFormat {

inline constexpr std::size_t kHeaderSize = 68;
inline constexpr std::size_t kSignatureOffset = 0;
inline constexpr char kSignature[4] = {'i', 'n', 'd', 'x'};
inline constexpr std::size_t kVersionOffset = 8;
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::size_t kTimeStampOffset = 12;
inline constexpr std::size_t kEntryCountOffset = 16;
inline constexpr std::size_t kEntrySizeOffset = 20;
inline constexpr std::size_t kKeyNameOffset = 56;
inline constexpr std::size_t kKeyNameWidth = 4;
inline constexpr std::size_t kKeyTypeOffset = 61;
inline constexpr char kKeyType = 'C';
inline constexpr std::size_t kKeyWidthOffset = 64;
// The record offset that follows each entry's key.
inline constexpr std::size_t kRecordOffsetSize = 4;

static_assert(kKeyWidthOffset + 4 == kHeaderSize);

}  // namespace DbiFormat
