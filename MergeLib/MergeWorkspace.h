#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"

class ZelDb;
struct IndexStep;

// Where one run's merges find their files and put what they write: the files on disk
// (DiskWorkspace), or in-memory copies that a preview keeps. Each file is seen as the run's
// earlier steps left it. Names are a DEX file's path as the user gave it, and database paths
// relative to the simulator directory (DATABASE\AIRPORT.DBD).
class MergeWorkspace {
 public:
  explicit MergeWorkspace(platform::Platform& os) : os_(os) {}
  virtual ~MergeWorkspace() = default;
  MergeWorkspace(const MergeWorkspace&) = delete;
  MergeWorkspace& operator=(const MergeWorkspace&) = delete;

  // The backend every database of the run is opened with.
  platform::Platform& Os() const { return os_; }

  // Opens DEX file `name` into `dex`, which holds nothing yet. Raises what reading it raises.
  virtual void OpenDex(const std::string& name, ZelDb& dex) = 0;
  // Puts `dex` in the place of DEX file `name`, as -S and -R rewrite it. Raises when it cannot.
  virtual void RewriteDex(const std::string& name, ZelDb& dex) = 0;
  // Returns database file `relativePath`: the loose file in DATABASE first, else the archives'
  // copy. Raises what finding or reading it raises.
  virtual std::shared_ptr<ZelDb> Database(const std::string& relativePath) = 0;
  // Writes `merged`, sorted, as database file `relativePath`, then, given `indexStep`, the
  // step's index files of the file written. Raises when it cannot write the database, then what
  // the index step raises.
  virtual void WriteMerged(const std::string& relativePath, std::shared_ptr<ZelDb> merged,
                           const IndexStep* indexStep) = 0;

 private:
  platform::Platform& os_;
};
