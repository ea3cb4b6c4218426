#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "PodLib/MappedFile.h"
#include "platform/Platform.h"

// A named run of bytes in memory: a loose file mapped through its own MappedFile, or a stretch
// of an archive that the archive's mapping holds (Attach). Copies share the loose file's view.
// Bytes of an attached image are valid only while that archive stays in the search list.
class FileImage {
 public:
  explicit FileImage(platform::Platform& os = platform::Default());

  // Maps the loose file `path`; the name becomes the upper-case path, relative to the
  // simulator directory when it lies under it. Raises what MappedFile::Open raises, and
  // then holds no bytes.
  int Open(const std::string& path);
  // Lets go of the bytes; the name and time stamp stay.
  void Close();
  // Points the image at bytes owned by someone else (an archive's view). Close() first.
  void Attach(const std::byte* data, std::uint32_t length, std::string name, std::int32_t timeStamp);

  std::string GetName() const { return name_; }
  const std::byte* Data() const { return data_; }
  std::uint32_t Length() const { return length_; }
  std::span<const std::byte> Bytes() const { return {data_, length_}; }
  std::int32_t TimeStamp() const { return timeStamp_; }
  // Lets the pages of `piece`, a part of Bytes() that the caller is done reading, leave this
  // process's memory when the image maps a loose file of its own: a later read brings them back
  // from the file. Attached bytes belong to someone else and stay as they are.
  void ReleasePages(std::span<const std::byte> piece) const;

 private:
  platform::Platform* os_;           // never null
  std::int32_t timeStamp_ = 0;       // local seconds since 1970
  std::string name_;                 // upper case
  MappedFile mapping_;               // closed for an attached image
  const std::byte* data_ = nullptr;  // null while closed
  std::uint32_t length_ = 0;         // 0 while closed
};
