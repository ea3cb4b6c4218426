#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "PodLib/ByteOrder.h"
#include "PodLib/PodFormat.h"

// One directory entry of an open PodFile, or no entry at all (IsEmpty). Holds no share of
// the archive's mapping: valid only while the PodFile it came from, or a copy, stays open.
// PodFile::Open has checked that the name and the data lie inside the archive.
class PodEntry {
 public:
  PodEntry() = default;
  // Stands for the 20-byte record `entry`, whose name is `name`, in the archive at `base`.
  PodEntry(const std::byte* entry, const char* name, const std::byte* base)
      : entry_(entry), name_(name), base_(base) {}

  bool IsEmpty() const { return entry_ == nullptr; }
  // Returns the first byte of the file; null for an empty entry.
  const std::byte* GetData() const {
    return entry_ == nullptr ? nullptr : base_ + LoadLe32(entry_ + PodFormat::kEntryDataOffset);
  }
  std::uint32_t GetSize() const {
    return entry_ == nullptr ? 0 : LoadLe32(entry_ + PodFormat::kEntrySizeOffset);
  }
  // Returns the local last-write time in seconds since 1970; 0 for an empty entry.
  std::int32_t GetTimeStamp() const {
    return entry_ == nullptr ? 0
                             : static_cast<std::int32_t>(LoadLe32(entry_ + PodFormat::kEntryTimeStampOffset));
  }
  // Returns the name as the archive stores it; "" for an empty entry.
  std::string_view GetName() const { return name_ == nullptr ? std::string_view() : std::string_view(name_); }

 private:
  const std::byte* entry_ = nullptr;  // the directory record; null for no entry
  const char* name_ = nullptr;        // zero-terminated, inside the name table
  const std::byte* base_ = nullptr;   // the archive's first byte
};
