/*
 * Serves a mapped loose file and borrowed archive bytes through one pointer and length; only the
 * state of the mapping tells them apart.
 */
#include "PodLib/FileImage.h"

#include <utility>

#include "PodLib/SimulatorDirectory.h"
#include "platform/ReleaseReadPages.h"

FileImage::FileImage(platform::Platform& os) : os_(&os), mapping_(os) {}

int FileImage::Open(const std::string& path) {
  // Clears the old pointer and length first, as a raise from the mapping skips Attach.
  Close();
  mapping_.Open(path);
  Attach(mapping_.GetData(), mapping_.GetSize(), RelativeName(path, *os_), mapping_.GetTimeStamp());
  return 0;
}

void FileImage::Close() {
  mapping_.Close();
  data_ = nullptr;
  length_ = 0;
}

void FileImage::Attach(const std::byte* data, std::uint32_t length, std::string name,
                       std::int32_t timeStamp) {
  data_ = data;
  length_ = length;
  name_ = std::move(name);
  timeStamp_ = timeStamp;
}

void FileImage::ReleasePages(std::span<const std::byte> piece) const {
  // Null for attached bytes, whose pages are not ours to release.
  if (mapping_.GetData() != nullptr) platform::ReleaseReadPages(piece);
}
