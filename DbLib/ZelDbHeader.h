#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The fixed-size header at the start of a record file: how many records follow and how large
// each is. A ZelDb owns one, a ZelDbdHeader or a ZelDexHeader chosen by the file's extension.
// Each holds the header's bytes exactly as read, so writing it back reproduces every byte the
// system does not set.
class ZelDbHeader {
 public:
  virtual ~ZelDbHeader() = default;

  virtual std::int32_t GetRecordCount() const = 0;
  virtual std::int32_t GetRecordSize() const = 0;
  // Copies the header from the start of `bytes`, which the caller has checked holds at least
  // Size() bytes; returns the header size, where the records begin.
  virtual std::size_t ReadFromMemory(std::span<const std::byte> bytes) = 0;
  // Returns the bytes to write at the start of the file. A DBD header first stamps `nowUtc`
  // (seconds since 1970, UTC) into its held bytes.
  virtual std::vector<std::byte> Bytes(std::int64_t nowUtc) = 0;
  // Returns the name field up to its first NUL.
  virtual std::string GetName() const = 0;
  virtual void SetRecordCount(std::int32_t count) = 0;
  // Returns the header's size in bytes.
  virtual std::size_t Size() const = 0;
  // Tells whether this is an exchange file's header (a ZelDexHeader).
  virtual bool IsDex() const = 0;
};
