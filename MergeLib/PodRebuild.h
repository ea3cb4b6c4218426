#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

// What one database's archive is rebuilt from.
struct PodStep {
  const char* newArchive;          // the file name inside SYSTEM, e.g. "AIRPORT.TMP"
  const char* description;         // the archive header's description
  std::vector<const char*> files;  // relative to the simulator directory
};

// Whether the packed files leave DATABASE after packing.
enum class AfterPacking { kKeepFiles, kRemoveFiles };

// Runs a database's POD step: with kKeepFiles first extracts the template into DATABASE
// (unless it is there), then BuildPod.
void RunPodStep(const PodStep& step, AfterPacking afterPacking, platform::Platform& os);

// Packs `files` (each the loose file in DATABASE when there is one, else the archived copy)
// into the new POD3 archive SYSTEM\<newArchive>, complete and on disk before this returns
// (one left by an interrupted run, and its temporaries, are removed first; a failed removal
// raises "Unable to open %s"); with kRemoveFiles then deletes the loose files, ignoring those
// that are not there.
void BuildPod(const std::string& newArchive, const std::string& description,
              const std::vector<const char*>& files, AfterPacking afterPacking, platform::Platform& os);

// Puts SYSTEM\<stem>.TMP in the place of SYSTEM\<stem>.POD for database file `databaseName`
// (upper case, e.g. AIRPORT.DBD). The first time (no SYSTEM\<stem>.ZEL yet), the current archive
// first becomes the backup SYSTEM\<stem>.ZEL too (BackUpArchive), so the backup always holds the
// archive from before the first merge; then the new archive replaces the current one in one
// step (SwapIntoPlace). Every archive must be closed.
void ReplacePod(const std::string& databaseName, platform::Platform& os);
