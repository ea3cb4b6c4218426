#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PodLib/FileImage.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/TempDir.h"

// Archives for reader tests, laid out byte by byte here so that they never depend on the
// writer under test. Offsets are computed from the format's description, not from PodFormat.h.
struct FixtureFile {
  std::string name;
  std::string content;
  std::int32_t timeStamp = 0;
};

namespace fixture {

inline std::uint32_t NameTableSize(const std::vector<FixtureFile>& files) {
  std::uint32_t size = 0;
  for (const FixtureFile& file : files) size += static_cast<std::uint32_t>(file.name.size() + 1);
  return size;
}

inline void AppendDirectoryAndNames(ByteBuilder& out, const std::vector<FixtureFile>& files,
                                    std::uint32_t firstDataOffset) {
  std::uint32_t nameOffset = 0;
  std::uint32_t dataOffset = firstDataOffset;
  for (const FixtureFile& file : files) {
    out.U32(nameOffset)
        .U32(static_cast<std::uint32_t>(file.content.size()))
        .U32(dataOffset)
        .I32(file.timeStamp)
        .U32(0);
    nameOffset += static_cast<std::uint32_t>(file.name.size() + 1);
    dataOffset += static_cast<std::uint32_t>(file.content.size());
  }
  for (const FixtureFile& file : files) out.Raw(file.name).U8(0);
}

}  // namespace fixture

// POD2: 96-byte header, directory at 96, name table, then the data.
inline Bytes Pod2Archive(const std::vector<FixtureFile>& files) {
  ByteBuilder out;
  out.Raw("POD2").U32(0).Text("Fixture", 80).U32(static_cast<std::uint32_t>(files.size())).U32(0);
  const std::uint32_t firstData =
      96 + 20 * static_cast<std::uint32_t>(files.size()) + fixture::NameTableSize(files);
  fixture::AppendDirectoryAndNames(out, files, firstData);
  for (const FixtureFile& file : files) out.Raw(file.content);
  return out.Get();
}

// POD3: 288-byte header, the data at 288, then the directory (its offset at 264) and names.
inline Bytes Pod3Archive(const std::vector<FixtureFile>& files) {
  std::uint32_t dataSize = 0;
  for (const FixtureFile& file : files) dataSize += static_cast<std::uint32_t>(file.content.size());
  ByteBuilder out;
  out.Raw("POD3").U32(0).Text("Fixture", 80).U32(static_cast<std::uint32_t>(files.size())).U32(0);
  out.U32(1000).U32(1000).Text("Author", 80).Text("Copyright", 80);
  out.U32(288 + dataSize).U32(0).U32(fixture::NameTableSize(files)).U32(0).U32(0xFFFF'FFFF).U32(0);
  for (const FixtureFile& file : files) out.Raw(file.content);
  fixture::AppendDirectoryAndNames(out, files, 288);
  return out.Get();
}

// Returns the image's bytes as text; "" when it holds none.
inline std::string ImageText(const FileImage& image) {
  return image.Data() == nullptr ? std::string()
                                 : std::string(reinterpret_cast<const char*>(image.Data()), image.Length());
}
