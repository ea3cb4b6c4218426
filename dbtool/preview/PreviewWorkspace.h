#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MergeLib/MergeWorkspace.h"
#include "platform/Platform.h"

// The files of one previewed run, in memory: the DEX files that -S and -R rewrite and the
// databases the run merges, each as the run's earlier steps left it; everything else as it is
// on disk. Changes nothing on disk. Needs the installation's archives open.
class PreviewWorkspace final : public MergeWorkspace {
 public:
  explicit PreviewWorkspace(platform::Platform& os = platform::Default()) : MergeWorkspace(os) {}

  void OpenDex(const std::string& name, ZelDb& dex) override;
  void RewriteDex(const std::string& name, ZelDb& dex) override;
  std::shared_ptr<ZelDb> Database(const std::string& relativePath) override;
  // Keeps what the merge writes and a later step reads back: the merged database opened from
  // the bytes ZelDb::Write would write.
  std::shared_ptr<ZelDb> WriteMerged(const std::string& relativePath, std::shared_ptr<ZelDb> merged) override;
  // Makes the index files, to raise where the index step would, and keeps none of them.
  void WriteIndexFiles(const IndexStep& step, ZelDb& written) override;

 private:
  // By upper-case path relative to the simulator directory: every database read or merged so far.
  std::map<std::string, std::shared_ptr<ZelDb>> databases_;
  // The DEX files rewritten so far, by their image's name.
  std::map<std::string, std::vector<std::byte>> rewrittenDex_;
};
