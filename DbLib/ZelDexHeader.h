#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "DbLib/ZelDbHeader.h"

// The 40-byte header of an exchange file (.DEX). Size and count stand in the opposite order
// to the DBD header's, and there is no time stamp:
//   0  name of the target database (32 bytes, NUL-terminated unless full), e.g. "AIRPORT.DBD"
//   32 record size (int32)    36 record count (int32)
class ZelDexHeader final : public ZelDbHeader {
 public:
  static constexpr std::size_t kSize = 40;
  static constexpr std::size_t kNameWidth = 32;
  static constexpr std::size_t kRecordSizeOffset = 32;
  static constexpr std::size_t kRecordCountOffset = 36;

  std::int32_t GetRecordCount() const override;
  std::int32_t GetRecordSize() const override;
  std::size_t ReadFromMemory(std::span<const std::byte> bytes) override;
  // Returns the held bytes; a DEX header carries no time stamp, so `nowUtc` is unused.
  std::vector<std::byte> Bytes(std::int64_t nowUtc) override;
  std::string GetName() const override;
  void SetRecordCount(std::int32_t count) override;
  std::size_t Size() const override { return kSize; }
  bool IsDex() const override { return true; }

  void SetRecordSize(std::int32_t size);
  // Tells whether `name` fits the name field; it needs a terminator only when shorter.
  static bool HoldsName(const std::string& name) { return name.size() <= kNameWidth; }
  // Stores `name`, which HoldsName accepts, zero-padded.
  void SetName(const std::string& name);

 private:
  std::array<std::byte, kSize> bytes_{};
};
