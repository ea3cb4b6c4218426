#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Reads the fields of an index file (.DBI, laid out in DbiFormat.h) from its bytes, which must
// outlive the reader. Nothing is checked here: the header's fields may be read only when
// HoldsHeader(), the entries only when the file's length is ExpectedLength() and EntrySize()
// is KeyWidth() plus the record offset's size.
class IndexFileReader {
 public:
  explicit IndexFileReader(std::span<const std::byte> file) : file_(file) {}

  bool HoldsHeader() const;
  bool HasSignature() const;
  std::uint32_t Version() const;
  // Returns the key name's bytes, zero-padded.
  std::span<const std::byte> KeyName() const;
  char KeyType() const;
  std::uint32_t KeyWidth() const;
  std::uint32_t EntrySize() const;
  std::uint32_t EntryCount() const;
  // Returns the length the header's entry count and size give the file.
  std::uint64_t ExpectedLength() const;

  // Returns entry `entry`'s key bytes (KeyWidth() of them) and its record offset.
  std::span<const std::byte> Key(std::int64_t entry) const;
  std::uint32_t RecordOffset(std::int64_t entry) const;

 private:
  std::size_t EntryStart(std::int64_t entry) const;

  std::span<const std::byte> file_;
};
