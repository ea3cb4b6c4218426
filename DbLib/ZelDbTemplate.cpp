/*
 * Builds a record layout from template text and answers lookups by name or index. Load finds the
 * file and passes its bytes to LoadFromBytes, which replaces the definitions and derives the
 * record size from the last one: offset 12 and width 4 give 16.
 */
#include "DbLib/ZelDbTemplate.h"

#include "DbLib/DbtParser.h"
#include "PodLib/FileImage.h"
#include "PodLib/PodList.h"
#include "common/Raise.h"

void ZelDbTemplate::Load(const std::string& path, platform::Platform& os) {
  FileImage image(os);
  FindFile(path, image, FileSource::kLooseOrArchive, os);
  LoadFromBytes(image.Bytes(), path);
}

void ZelDbTemplate::LoadFromBytes(std::span<const std::byte> text, const std::string& path) {
  // The parser raises before anything is assigned, so a failed load leaves the definitions, size
  // and path as they were.
  entries_ = ParseDbtTemplate(text);
  // Validated by the parser: the last end fits in 32 bits.
  recordSize_ = entries_.empty() ? 0 : entries_.back().offset + entries_.back().width;
  path_ = path;
}

std::int32_t ZelDbTemplate::GetFieldIndex(const std::string& name) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].name == name) return static_cast<std::int32_t>(i);
  }
  RAISE(errors::kNoSuchField, "Asked for field %s which doesn't exist", name.c_str());
}

const ZelDbTemplateEntry& ZelDbTemplate::GetField(const std::string& name) const {
  return entries_[static_cast<std::size_t>(GetFieldIndex(name))];
}

const ZelDbTemplateEntry& ZelDbTemplate::GetFieldAt(std::int32_t index) const {
  if (index < 0 || index >= GetFieldCount())
    RAISE(errors::kNoSuchField, "Asked for field %i when only %i available", index, GetFieldCount());
  return entries_[static_cast<std::size_t>(index)];
}
