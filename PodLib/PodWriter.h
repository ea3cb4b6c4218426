#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PodLib/FileImage.h"
#include "PodLib/OutputFile.h"
#include "PodLib/PodFormat.h"
#include "platform/Platform.h"

// Builds a POD archive from file images. Holds a copy of each image added: a loose file stays
// mapped until Write has written it; an image attached to an archive must stay valid (its
// archive open) until Write returns. Use: InitPod2 or InitPod3, AddFile for each file, Write
// once.
class PodWriter {
 public:
  explicit PodWriter(platform::Platform& os = platform::Default());

  // Starts a POD2 header with `description` (cut to 79 characters).
  void InitPod2(const std::string& description);
  // Starts a POD3 header; each text is cut to 79 characters.
  void InitPod3(const std::string& description, std::uint32_t firstNumber, std::uint32_t secondNumber,
                const std::string& author, const std::string& copyright);
  // Adds a copy of `image`; returns its position among the files added, from 0.
  int AddFile(const FileImage& image);
  // Writes the archive to `path`, entries sorted by name, replacing any file there only once
  // the whole archive is on disk. Raises "Unable to open %s" with the system's code when the
  // archive cannot be created, "Unable to write to %s" when a write, the flush or the move
  // fails, and "Unable to write to %s" with code 223 (file too large) when the archive would
  // not fit the format's 32-bit offsets. `leftovers` as for OutputFile::Create.
  void Write(const std::string& path, Leftovers leftovers = Leftovers::kKeep);

 private:
  platform::Platform& os_;
  std::array<std::byte, PodFormat::kPod3HeaderSize> header_{};  // POD2 uses the first 96 bytes
  int version_ = 0;                                             // 2 or 3 once initialised
  std::vector<FileImage> contents_;                             // in the order added
};
