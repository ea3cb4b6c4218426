#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "DbLib/ZelDbTemplateEntry.h"
#include "platform/Platform.h"

// The record layout of one database, from its template file (.DBT): the field definitions in
// record order, a definition's position being its field index. A ZelDb owns its template;
// every record refers to it, so it outlives the records. Definitions returned by the lookups
// stay valid as long as the template. Once loaded, every definition lies inside the record
// size (the last definition's end).
class ZelDbTemplate {
 public:
  // Loads the template file `path` (relative to the simulator directory, e.g.
  // "DATABASE\\AIRPORT.DBT") through the search list: a loose file first, else an archive.
  // Raises what FindFile raises, and what LoadFromBytes raises.
  void Load(const std::string& path, platform::Platform& os = platform::Default());
  // Parses `text` as a template file's content and takes `path` as where it came from.
  // Raises "ReadString fails" or 0x2000b "Invalid file" (ParseDbtTemplate); stays empty then.
  void LoadFromBytes(std::span<const std::byte> text, const std::string& path);

  std::int32_t GetFieldCount() const { return static_cast<std::int32_t>(entries_.size()); }
  // Returns the index of the first definition named exactly `name`; raises 0x2000a when none is.
  std::int32_t GetFieldIndex(const std::string& name) const;
  // Returns the first definition named exactly `name`; raises 0x2000a when none is.
  const ZelDbTemplateEntry& GetField(const std::string& name) const;
  // Returns the definition at `index`; raises 0x2000a unless 0 <= index < GetFieldCount().
  const ZelDbTemplateEntry& GetFieldAt(std::int32_t index) const;
  // Returns the last definition's offset plus width; 0 for an empty template.
  std::int32_t GetRecordSize() const { return recordSize_; }
  // Returns every definition in field order.
  const std::vector<ZelDbTemplateEntry>& Entries() const { return entries_; }
  const std::string& GetPath() const { return path_; }

 private:
  std::vector<ZelDbTemplateEntry> entries_;
  std::int32_t recordSize_ = 0;
  std::string path_;
};
