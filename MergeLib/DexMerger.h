#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "MergeLib/InstallationLock.h"
#include "MergeLib/MergeAhead.h"
#include "MergeLib/MergeOptions.h"
#include "MergeLib/RunRecorder.h"
#include "platform/Platform.h"

// Carries DEX files into the simulator's databases. One object serves a whole run: Setup()
// before each file, then MergeDex(), and EndRun() once the run is over. Every failure raises
// and ends the run; what a failing merge leaves on disk is always whole files (the old
// archive, or loose files in DATABASE that shadow it in later runs). The object holds the
// installation lock exclusively from the first Setup() until it is destroyed, so a run is one
// unit to every other run, and records the run in the history of runs as far as it gets.
class DexMerger {
 public:
  // `switches` and `dexFiles` are the run's, as its record names them.
  DexMerger(std::vector<std::string> switches, std::vector<std::string> dexFiles,
            platform::Platform& os = platform::Default());

  // Finds the simulator directory, takes the installation lock (the first time; waiting while
  // another run holds it), opens the eight archives in search order and makes sure DATABASE
  // exists. Raises when any of that fails.
  void Setup();
  // Merges DEX file `name` into the database its header names (MergeDexFile on the disk),
  // which writes the result and its index files into DATABASE, then rebuilds that database's
  // archive and puts it in place, keeping the archive from before the first merge as the backup.
  // `following` are the files the next calls merge, in order, with the same options: the first
  // few may be read and merged while this archive is packed (MergeAhead).
  void MergeDex(const std::string& name, const MergeOptions& options,
                std::span<const std::string> following = {});
  // Records how the run ended, once it is over (RunRecorder::End).
  void EndRun(const RunEnding& ending);

 private:
  // Merges the first few of `following` ahead, those not under way yet, as the archive of
  // `packing` is about to be packed.
  void MergeAheadOf(std::span<const std::string> following, const KnownDatabase& packing,
                    MergeWorkspace& workspace);

  platform::Platform& os_;
  // Taken once for the whole run: every Setup() finds the same directory.
  std::optional<InstallationLock> lock_;
  RunRecorder recorder_;
  // Set by each MergeDex: without -K the packed files leave DATABASE.
  bool removeAfterPacking = true;
  // The merges of the files that the next calls take, in order, made ahead of their turn.
  std::deque<std::unique_ptr<MergeAhead>> ahead_;
};
