#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The byte layout of POD archives, shared by PodFile (reading) and PodWriter (writing).
// Every number is a 32-bit little-endian word; offsets count from the start of the archive,
// except an entry's name offset, which counts from the start of the name table.
//
//   POD2: header (96) | directory (20 per entry) | name table | data
//   POD3: header (288) | data | directory | name table      (as written here; the reader
//         finds the directory through the header and the data through the entries)
//
// The name table holds one zero-terminated name per entry, in directory order.
namespace PodFormat {

inline constexpr std::size_t kSignatureSize = 4;
inline constexpr std::string_view kPod2Signature = "POD2";
inline constexpr std::string_view kPod3Signature = "POD3";

// Header fields shared by both versions.
inline constexpr std::size_t kSignatureOffset = 0;
inline constexpr std::size_t kDescriptionOffset = 8;  // after a reserved word
inline constexpr std::size_t kEntryCountOffset = 88;
inline constexpr std::size_t kPod2HeaderSize = 96;  // ends with a reserved word

// A text field: at most 79 characters, zero-padded, so always zero-terminated.
inline constexpr std::size_t kTextFieldSize = 80;
inline constexpr std::size_t kMaxTextLength = kTextFieldSize - 1;

// The POD3 extension, directly after the POD2 header.
inline constexpr std::size_t kExtendedHeaderOffset = kPod2HeaderSize;
inline constexpr std::size_t kFirstNumberOffset = 96;
inline constexpr std::size_t kSecondNumberOffset = 100;
inline constexpr std::size_t kAuthorOffset = 104;
inline constexpr std::size_t kCopyrightOffset = 184;
inline constexpr std::size_t kDirectoryStartOffset = 264;  // holds where the directory begins
inline constexpr std::size_t kNameTableSizeOffset = 272;   // after a reserved word
inline constexpr std::size_t kAllOnesOffset = 280;         // after a reserved word
inline constexpr std::uint32_t kAllOnes = 0xFFFF'FFFF;
inline constexpr std::size_t kPod3HeaderSize = 288;  // ends with a reserved word

// A directory entry.
inline constexpr std::size_t kEntryNameOffset = 0;
inline constexpr std::size_t kEntrySizeOffset = 4;
inline constexpr std::size_t kEntryDataOffset = 8;
inline constexpr std::size_t kEntryTimeStampOffset = 12;
inline constexpr std::size_t kEntrySize = 20;  // ends with a reserved word

inline constexpr std::size_t kWordSize = 4;

static_assert(kDescriptionOffset == kSignatureSize + kWordSize);
static_assert(kDescriptionOffset + kTextFieldSize == kEntryCountOffset);
static_assert(kPod2HeaderSize == kEntryCountOffset + 2 * kWordSize);
static_assert(kFirstNumberOffset == kExtendedHeaderOffset &&
              kSecondNumberOffset == kFirstNumberOffset + kWordSize);
static_assert(kAuthorOffset == kSecondNumberOffset + kWordSize);
static_assert(kCopyrightOffset == kAuthorOffset + kTextFieldSize);
static_assert(kDirectoryStartOffset == kCopyrightOffset + kTextFieldSize);
static_assert(kNameTableSizeOffset == kDirectoryStartOffset + 2 * kWordSize);
static_assert(kAllOnesOffset == kNameTableSizeOffset + 2 * kWordSize);
static_assert(kPod3HeaderSize == kAllOnesOffset + 2 * kWordSize);
static_assert(kEntrySize == kEntryTimeStampOffset + 2 * kWordSize);
static_assert(kPod2Signature.size() == kSignatureSize && kPod3Signature.size() == kSignatureSize);

}  // namespace PodFormat
