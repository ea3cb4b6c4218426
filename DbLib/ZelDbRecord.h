#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "DbLib/ZelDbTemplate.h"

class IndexKeys;
class ZelDb;

// One record of a database or exchange file: its bytes, laid out by the template it refers
// to, plus the index key text that an index key generator stores (never written to a file).
// A record made with a constructor owns its bytes and its key. A record that a ZelDb hands
// out is a handle: its bytes lie in the database's record buffers and its key in the
// database's key table, and it stays valid until that record is removed or the database is
// reset or destroyed. The template must outlive the record. A record of a template whose
// record size is 0 holds no bytes.
class ZelDbRecord {
 public:
  // Copies the template's record size of bytes from `source`, cut or padded with zero bytes.
  ZelDbRecord(const ZelDbTemplate& dbTemplate, std::span<const std::byte> source);
  // A blank record: all zero except the leading word, which is 1.
  explicit ZelDbRecord(const ZelDbTemplate& dbTemplate);
  // Same template, a fresh copy of the bytes owned by the copy, and an empty index key.
  ZelDbRecord(const ZelDbRecord& other);
  ZelDbRecord& operator=(const ZelDbRecord&) = delete;

  // Returns the field's value as text: a 'D' as "%f", an 'I' as "%i", a one-byte field of any
  // other type as "'A' (65)" when printable, else its signed value, and any other field as
  // its characters up to the first NUL. A record without bytes gives "**INVALID**". Raises
  // 0x2000a for an unknown field.
  std::string GetFieldText(std::int32_t index) const;
  std::string GetFieldText(const std::string& name) const;
  // Stores `text` into a 'C' field, cut to the width, the rest filled with zero bytes (no
  // terminator when it fills the field). Raises 0x20007 for another type, 0x2000a for an
  // unknown field; the record is then unchanged.
  void SetField(std::int32_t index, const std::string& text);
  void SetField(const std::string& name, const std::string& text);
  // Copies the other record's bytes over this one's; the template and key stay. Raises
  // 0x20005 "Assigning mismatched records" when the record sizes differ.
  void Assign(const ZelDbRecord& other);
  // Reallocates the bytes of a record made with a constructor at the template's record size,
  // keeping the first `oldLength` bytes and zeroing the rest. A database brings its own
  // records to size with ZelDb::ExpandRecordSize.
  void Expand(std::int32_t oldLength);
  // Appends the record's bytes to `output` and returns how many were appended. Raises 0x20008
  // for a record without bytes.
  std::size_t AppendTo(std::vector<std::byte>& output) const;

  // Stores the index key. For a handle it goes to its key table (IndexKeys), raising what that raises.
  void SetKey(std::string key);
  // Returns the index key; valid until the next SetKey on this record or its database.
  std::string_view GetKey() const;
  // Returns the index key, or the text of field 0 when the key is empty.
  std::string GetSortKey() const;
  // Returns the first 32-bit word (little-endian); a record shorter than 4 bytes reads zeros
  // past its end.
  std::int32_t GetLeadingWord() const;

  std::span<const std::byte> Data() const { return {data_, size_}; }
  std::span<std::byte> MutableData() { return {data_, size_}; }
  const ZelDbTemplate& Template() const { return *dbTemplate_; }

 private:
  friend class ZelDb;
  // A handle on slot `slot` of `database`, whose bytes are `bytes` and whose key goes to `keys`.
  ZelDbRecord(const ZelDb& database, std::uint32_t slot, std::span<std::byte> bytes,
              const ZelDbTemplate& dbTemplate, IndexKeys& keys);

  std::unique_ptr<std::byte[]> ownedBytes_;  // a constructed record's bytes; null for a handle
  std::byte* data_ = nullptr;                // null when the record holds no bytes
  std::size_t size_ = 0;                     // the template's record size when the bytes were made
  const ZelDbTemplate* dbTemplate_;
  const ZelDb* database_ = nullptr;  // a handle's database; null otherwise
  IndexKeys* keys_ = nullptr;        // a handle's keys, its database's or an index file's
  std::uint32_t slot_ = 0;           // a handle's slot in its database
  std::string indexKey_;             // a constructed record's key
};
