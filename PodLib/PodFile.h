#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "PodLib/MappedFile.h"
#include "PodLib/PodEntry.h"
#include "platform/Platform.h"

// One POD archive (version 2 or 3), mapped read-only and searched in place. Copies share the
// mapping, so a copy keeps the archive mapped after the original closes. Entries found here
// are valid while this object or a copy stays open.
class PodFile {
 public:
  explicit PodFile(platform::Platform& os = platform::Default());

  // Maps the archive `path` and checks its whole layout, so that no later lookup can reach
  // outside the file. Raises what MappedFile::Open raises, 0x10002 "Invalid signature (not a
  // POD?)\n" for a file that does not begin with "POD2" or "POD3" (also one shorter than
  // four bytes), and 0x10003 "Damaged archive %s" when the header, directory, name table or
  // an entry's name or data lies outside the file or the name table lacks a terminator.
  // Stays closed on failure. Returns 0.
  int Open(const std::string& path);
  // Unmaps (when no copy shares the mapping) and forgets the layout.
  void Close();

  // Returns the number of entries; 0 while closed.
  int GetCount() const;
  // Returns entry `index` (from 0); prints "Invalid index\n" and returns an empty entry when
  // `index` is out of range.
  PodEntry GetEntry(int index) const;
  // Returns the first entry, in directory order, named `name` ignoring the case of ASCII
  // letters; an empty entry when there is none. Takes the i-th name of the name table as the
  // i-th entry's name.
  PodEntry FindEntry(std::string_view name) const;
  // Returns the archive's path as opened, in upper case; "" while closed.
  std::string GetName() const;
  // Returns the header's description, up to its first zero byte; "" while closed.
  std::string GetDescription() const;
  // Returns 2 or 3; 0 while closed.
  int GetVersion() const { return version_; }

 private:
  MappedFile mapping_;
  const std::byte* header_ = nullptr;     // the view's start; null while closed
  const std::byte* directory_ = nullptr;  // the first entry; null while closed
  const char* nameTable_ = nullptr;       // right after the directory; null while closed
  std::uint32_t nameTableSize_ = 0;       // through the terminator of the last name
  int count_ = 0;                         // entries, each checked by Open
  int version_ = 0;                       // 2 or 3; 0 while closed
};
