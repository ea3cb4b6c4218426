#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MergeLib/MergeWorkspace.h"
#include "platform/Platform.h"

// The files of one previewed run, in memory: the DEX files that -S and -R rewrite and the
// databases the run merges, each as the run's earlier steps left it, until KeepDatabases lets
// it go; everything else as it is on disk. Changes nothing on disk. Needs the installation's
// archives open.
class PreviewWorkspace final : public MergeWorkspace {
 public:
  explicit PreviewWorkspace(platform::Platform& os = platform::Default()) : MergeWorkspace(os) {}

  // Lets go of every database held so far whose upper-case path relative to the simulator
  // directory `wanted` refuses. Database then reads it from disk again, so only one that no
  // later step of the run reads may go.
  void KeepDatabases(const std::function<bool(const std::string& relativePath)>& wanted);

  void OpenDex(const std::string& name, ZelDb& dex) override;
  void RewriteDex(const std::string& name, ZelDb& dex) override;
  std::shared_ptr<ZelDb> Database(const std::string& relativePath) override;
  // Keeps what the merge writes and a later step reads back: the merged database opened from
  // the bytes ZelDb::Write would write. Makes the index files of that, to raise where the index
  // step would, and keeps none of them.
  void WriteMerged(const std::string& relativePath, std::shared_ptr<ZelDb> merged,
                   const IndexStep* indexStep) override;

 private:
  // Puts in the place of `merged` the database read back from the bytes ZelDb::Write would
  // write, and returns it; the bytes go when it returns, before the index step.
  std::shared_ptr<ZelDb> ReadBack(const std::string& relativePath, std::shared_ptr<ZelDb> merged);

  // By upper-case path relative to the simulator directory: the databases read or merged so
  // far and not let go.
  std::map<std::string, std::shared_ptr<ZelDb>> databases_;
  // The DEX files rewritten so far, by their image's name.
  std::map<std::string, std::vector<std::byte>> rewrittenDex_;
};
