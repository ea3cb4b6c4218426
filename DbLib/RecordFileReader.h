#pragma once

#include <memory>
#include <span>
#include <string>

#include "DbLib/ZelDbHeader.h"
#include "DbLib/ZelDbTemplate.h"
#include "PodLib/FileImage.h"
#include "platform/Platform.h"

// A record file as read, before a database takes it: its name, header and template, and its
// records' bytes, which stay in the image.
struct RecordFile {
  std::string fileName;
  std::unique_ptr<ZelDbHeader> header;
  std::string templatePath;
  ZelDbTemplate dbTemplate;
  // Every byte after the header: the counted records at the header's record size, then any
  // whole surplus records.
  std::span<const std::byte> records;
};

// Reads a database (.DBD) or exchange file (.DEX) from its image, with the template it names,
// checking everything a database relies on before it holds a byte of it.
class RecordFileReader {
 public:
  explicit RecordFileReader(platform::Platform& os = platform::Default()) : os_(os) {}

  // Reads the file in `image`: the header chosen by the extension, then the template at
  // `templatePath`, or where the file's name leads when that is empty (for a DEX, the
  // database its header names, in DATABASE; else the file's own stem). Raises 0x20001 for
  // another extension, 0x20002 for a length that disagrees with the header (also an image
  // shorter than its header) unless the surplus is whole records, 0x2000c for an impossible
  // header, 0x2000d for a DEX naming no plain file, and what the template's Load raises.
  RecordFile Read(const FileImage& image, const std::string& templatePath = "") const;
  // The same with the template read from `templateImage`; raises as LoadFromBytes does for it.
  RecordFile Read(const FileImage& image, const FileImage& templateImage) const;

 private:
  // Reads the name and header of the file in `image`.
  RecordFile ReadHeader(const FileImage& image) const;
  // Takes the records after the header once the template is loaded.
  static void ReadRecords(const FileImage& image, RecordFile& file);

  platform::Platform& os_;
};
