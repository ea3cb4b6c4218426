#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MergeLib/KnownDatabases.h"
#include "MergeLib/RunRecord.h"
#include "PodLib/OutputFile.h"
#include "platform/Platform.h"

// The history of runs in the tools' own folder: KALVORETH\HISTORY\<N>\, one folder for each run
// of kalvoreth that replaced at least one archive, N counting up (six digits, 000001 first).
// A run's folder holds each archive the run replaced as it was before the run first changed it
// (<STEM>.POD: a second name of that archive, or a copy where the file system has none) and the
// run's record (RECORD.TXT). A folder named by a number is a run for as long as it stands, even
// without its record or its archives: an undo that stops half-way leaves the run it was
// undoing for the next one to finish. Anything else in HISTORY is what an interrupted removal
// left; the next KeepNewest removes it.
//
// Every call works in the simulator directory found last; the caller holds the installation
// lock, exclusively for the calls that change the history.
class HistoryOfRuns {
 public:
  explicit HistoryOfRuns(platform::Platform& os = platform::Default());

  // Returns the numbers of the runs kept, oldest first; none when there is no history. Raises
  // "Unable to open %s" (the folder) with the system's code when HISTORY cannot be read.
  std::vector<std::uint32_t> Runs();
  // Returns run `number`'s record; nullopt when the run has none, or one that is not a record.
  // Raises "Unable to open %s" with the system's code when it cannot be read.
  std::optional<RunRecord> Record(std::uint32_t number);
  // Returns the databases whose archives run `number` keeps, in search order. Raises as Runs.
  std::vector<const KnownDatabase*> KeptArchives(std::uint32_t number);
  // Returns the path of the archive of `database` that run `number` keeps.
  static std::string KeptArchivePath(std::uint32_t number, const KnownDatabase& database);
  // Returns the bytes of the files in the history whose only name is there: what removing the
  // history would free. Raises "Unable to open %s" with the system's code.
  std::uint64_t BytesHeld();

  // Makes the folder of a new run, numbered after the newest one kept, and returns its number.
  // Raises "Unable to create %s" with the system's code.
  std::uint32_t BeginRun();
  // Writes run `number`'s record through a temporary moved into place, as durable as
  // `durability` says. Raises "Unable to open file %s" or "Unable to write to %s" with the
  // system's code; the record is then the last one written.
  void WriteRecord(std::uint32_t number, const RunRecord& record, Durability durability);
  // Keeps SYSTEM\<STEM>.POD of `database` as it is now in run `number`'s folder (BackUpArchive),
  // and raises as that does.
  void KeepArchive(std::uint32_t number, const KnownDatabase& database);
  // Puts the archive of `database` that run `number` keeps in the place of SYSTEM\<STEM>.POD,
  // through the swap of a merge: SYSTEM\<STEM>.TMP, which must not exist, becomes a second name
  // of the kept archive (BackUpArchive), then replaces the archive in one step (SwapIntoPlace).
  // The kept archive stays in the run's folder. Raises as those two do; the archive in place is
  // then the old one or already the kept one.
  void PutBackArchive(std::uint32_t number, const KnownDatabase& database);
  // Removes run `number`: the archives in its folder first, then its record and anything else,
  // then the folder. Raises "Error deleting %s" with the system's code; what is left of the run
  // is then still a run.
  void RemoveRun(std::uint32_t number);
  // Removes all but the newest `keep` runs, and what an interrupted removal left. Each run goes
  // whole: its folder is first renamed to a name that is no run's, then removed. Raises "Error
  // moving %s to %s" or "Error deleting %s" with the system's code.
  void KeepNewest(std::size_t keep);

 private:
  // Returns the names in `folder`; none when it is missing. Raises "Unable to open %s".
  std::vector<std::string> Entries(const std::string& folder);
  // Removes `folder`, its archives first (as RemoveRun says), or the file of that name.
  void RemoveFolder(const std::string& folder);

  platform::Platform& os_;
};
