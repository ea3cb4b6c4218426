/*
 * Turns a file image into a RecordFile in a fixed order: header, template, records. Both Read
 * overloads share ReadHeader and ReadRecords and differ only in where the template comes from.
 * Each step relies on the checks of the one before, and a failed check raises, so the caller gets
 * no half-read file.
 */
#include "DbLib/RecordFileReader.h"

#include <algorithm>

#include "DbLib/RecordFileLength.h"
#include "DbLib/ZelDbdHeader.h"
#include "DbLib/ZelDexHeader.h"
#include "PodLib/InstallationLayout.h"
#include "common/FileName.h"
#include "common/Raise.h"

namespace {

// Tells whether a DEX header's database name names a plain file in DATABASE: it becomes part
// of a path, so it may hold no separator, drive, control character or dot directory.
bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Unsigned, so that bytes from 0x80 up are not taken for negative values and refused as
    // control characters where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    return c == '\\' || c == '/' || c == ':' || byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace

RecordFile RecordFileReader::Read(const FileImage& image, const std::string& templatePath) const {
  RecordFile file = ReadHeader(image);
  if (!templatePath.empty()) {
    file.templatePath = templatePath;
  } else if (file.header->IsDex()) {
    file.templatePath = TemplatePathOf(file.header->GetName());
  } else {
    file.templatePath = std::string(Stem(file.fileName)) + ".DBT";
  }
  // The template has to be loaded before ReadRecords, which multiplies the record count by its
  // record size.
  file.dbTemplate.Load(file.templatePath, os_);
  ReadRecords(image, file);
  return file;
}

RecordFile RecordFileReader::Read(const FileImage& image, const FileImage& templateImage) const {
  RecordFile file = ReadHeader(image);
  file.templatePath = templateImage.GetName();
  file.dbTemplate.LoadFromBytes(templateImage.Bytes(), file.templatePath);
  ReadRecords(image, file);
  return file;
}

RecordFile RecordFileReader::ReadHeader(const FileImage& image) const {
  RecordFile file;
  file.fileName = image.GetName();
  const std::string& name = file.fileName;
  // A name under four characters is compared whole, because size() - 4 would wrap around and
  // substr would throw.
  const std::string extension = os_.ToUpper(name.size() < 4 ? name : name.substr(name.size() - 4));
  if (extension == ".DBD") {
    file.header = std::make_unique<ZelDbdHeader>();
  } else if (extension == ".DEX") {
    file.header = std::make_unique<ZelDexHeader>();
  } else {
    RAISE(errors::kUnrecognizedExtension, "Unrecognized extension %s", extension.c_str());
  }

  ZelDbHeader& header = *file.header;
  const std::span<const std::byte> bytes = image.Bytes();
  // The header is parsed only once the image is known to hold all of it; ReadRecords also counts
  // on this when it skips Size() bytes.
  if (bytes.size() < header.Size())
    RAISE(errors::kFileSizeMismatch, "File size mismatch, computed = %i, actual = %i",
          static_cast<int>(header.Size()), static_cast<int>(bytes.size()));
  header.ReadFromMemory(bytes);
  if (header.IsDex() && !IsPlainFileName(header.GetName()))
    RAISE(errors::kInvalidDatabaseName, "Invalid database name %s in %s", header.GetName().c_str(),
          name.c_str());
  if (IsImpossibleHeader(header.GetRecordCount(), header.GetRecordSize()))
    RAISE(errors::kInvalidHeader, "Invalid header in %s", name.c_str());
  return file;
}

void RecordFileReader::ReadRecords(const FileImage& image, RecordFile& file) {
  // The header can pass its own check and still fail here: 1,000,000 records of 100 bytes fit, but
  // at a template size of 4,000 they would take 4,000,000,000 bytes, past the limit of
  // 2,147,483,647.
  const std::int64_t count = file.header->GetRecordCount();
  const std::int64_t recordSize = file.header->GetRecordSize();
  // A database holds each record at the template's size, whatever the header says.
  if (count * file.dbTemplate.GetRecordSize() > kMaxRecordBytes)
    RAISE(errors::kInvalidHeader, "Invalid header in %s", file.fileName.c_str());
  const std::span<const std::byte> afterHeader = image.Bytes().subspan(file.header->Size());
  const auto actual = static_cast<std::int64_t>(afterHeader.size());
  if (FitOf(count, recordSize, actual) == RecordsFit::kMismatch)
    RAISE(errors::kFileSizeMismatch, "File size mismatch, computed = %lld, actual = %lld",
          static_cast<long long>(count * recordSize), static_cast<long long>(actual));
  // Only a view, surplus included, so the image's bytes must outlive its use.
  file.records = afterHeader;
}
