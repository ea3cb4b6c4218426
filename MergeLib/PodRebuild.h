#pragma once

#include "MergeLib/KnownDatabases.h"
#include "platform/Platform.h"

// Whether the packed files leave DATABASE after packing.
enum class AfterPacking { kKeepFiles, kRemoveFiles };

// Runs the POD step of `database`: with kKeepFiles first extracts the template into DATABASE
// (unless it is there), then BuildPod.
void RunPodStep(const KnownDatabase& database, AfterPacking afterPacking, platform::Platform& os);

// Packs the database's files (each the loose file in DATABASE when there is one, else the
// archived copy) into its new POD3 archive (KnownDatabase::NewArchivePath), complete and on disk
// before this returns (one left by an interrupted run, and its temporaries, are removed first;
// a failed removal raises "Unable to open %s"); with kRemoveFiles then deletes the loose files,
// ignoring those that are not there.
void BuildPod(const KnownDatabase& database, AfterPacking afterPacking, platform::Platform& os);

// Puts the new archive of `database` in the place of its archive. The first time (no backup
// yet), the current archive first becomes the backup too (BackUpArchive), so the backup always
// holds the archive from before the first merge; then the new archive replaces the current one
// in one step (SwapIntoPlace). Every archive must be closed.
void ReplacePod(const KnownDatabase& database, platform::Platform& os);
