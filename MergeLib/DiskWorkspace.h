#pragma once

#include <memory>
#include <string>

#include "MergeLib/MergeWorkspace.h"
#include "platform/Platform.h"

// The installation on disk, as kalvoreth merges into it: DEX files are read and rewritten in
// place, databases found through the search list (a loose file in DATABASE first), and the
// merged database and its index files written into DATABASE. Needs the search list set up.
class DiskWorkspace final : public MergeWorkspace {
 public:
  explicit DiskWorkspace(platform::Platform& os = platform::Default()) : MergeWorkspace(os) {}

  void OpenDex(const std::string& name, ZelDb& dex) override;
  void RewriteDex(const std::string& name, ZelDb& dex) override;
  std::shared_ptr<ZelDb> Database(const std::string& relativePath) override;
  void WriteMerged(const std::string& relativePath, std::shared_ptr<ZelDb> merged,
                   const IndexStep* indexStep) override;
};

// Opens database file `relativePath` into `database` as every step of a run finds it: the
// loose file in DATABASE first, else the archives' copy. Raises what FindFile and ZelDb::Open raise.
void OpenDatabaseFile(const std::string& relativePath, ZelDb& database, platform::Platform& os);
