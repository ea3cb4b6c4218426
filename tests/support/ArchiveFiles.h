#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "PodLib/PodFile.h"
#include "tests/support/TempDir.h"

// Returns every file of the archive at `path`, by the name stored in the archive
// ("DATABASE\AIRPORT.DBD"), as the archive reader returns it. Raises what PodFile::Open raises.
inline std::map<std::string, Bytes> ArchiveFiles(const std::filesystem::path& path) {
  PodFile archive;
  archive.Open(path.string());
  std::map<std::string, Bytes> files;
  for (int i = 0; i < archive.GetCount(); ++i) {
    const PodEntry entry = archive.GetEntry(i);
    files[std::string(entry.GetName())] = Bytes(entry.GetData(), entry.GetData() + entry.GetSize());
  }
  return files;
}
