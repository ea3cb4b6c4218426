#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "DbLib/ZelDbHeader.h"

// The 56-byte header of a database file (.DBD):
//   0  name (12 bytes, NUL-terminated unless full)   12 time stamp (int32, UTC seconds)
//   16 record count (int32)                          20 record size (int32)
//   24 32 bytes kept as read
class ZelDbdHeader final : public ZelDbHeader {
 public:
  static constexpr std::size_t kSize = 56;
  static constexpr std::size_t kNameWidth = 12;
  static constexpr std::size_t kTimeStampOffset = 12;
  static constexpr std::size_t kRecordCountOffset = 16;
  static constexpr std::size_t kRecordSizeOffset = 20;

  std::int32_t GetRecordCount() const override;
  std::int32_t GetRecordSize() const override;
  std::size_t ReadFromMemory(std::span<const std::byte> bytes) override;
  std::vector<std::byte> Bytes(std::int64_t nowUtc) override;
  std::string GetName() const override;
  void SetRecordCount(std::int32_t count) override;
  std::size_t Size() const override { return kSize; }
  bool IsDex() const override { return false; }

 private:
  std::array<std::byte, kSize> bytes_{};
};
