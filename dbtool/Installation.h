#pragma once

#include <string>
#include <string_view>

#include "MergeLib/InstallationLock.h"
#include "MergeLib/KnownDatabases.h"
#include "PodLib/SimulatorDirectory.h"
#include "dbtool/CommandContext.h"

// Finds the simulator directory (--dir when given, else the same search as kalvoreth's), then
// takes the installation lock, `kind` as the command changes or only reads the installation.
// The command holds what this returns until it is done. Raises what FindSimulatorDirectoryOf
// and taking the lock raise.
[[nodiscard]] InstallationLock FindInstallation(const CommandContext& context,
                                                platform::LockKind kind = platform::LockKind::kShared);
// Finds the simulator directory and takes the lock shared, then opens the eight archives in
// search order, as a merge does, so that files are found as the merge finds them (a loose file
// in DATABASE first). Raises what the first archive that cannot be opened raises.
[[nodiscard]] InstallationLock OpenInstallation(const CommandContext& context);
// Finds the simulator directory only, for a command that must not wait for the lock. Raises 3
// "Cannot find Vantra2 directory" when there is none, and 3 "Cannot find Vantra2 directory: no
// VANTRA2.EXE in %s" when --dir names a folder without the simulator's program. Returns where
// the directory came from.
FoundDirectory FindSimulatorDirectoryOf(const CommandContext& context);
// Raises 3 "Cannot find Vantra2 directory: no VANTRA2.EXE in %s" unless `directory` holds the
// simulator's program.
void RequireSimulatorProgram(const std::string& directory, platform::Platform& os);
// Tells whether something other than a directory stands where DATABASE belongs, which stops
// every merge before it starts (0x30001). The simulator directory must be found.
bool DatabaseFolderIsBlocked(platform::Platform& os);

// The name by which kalvoreth-db holds the installation lock.
inline constexpr std::string_view kDbToolName = "kalvoreth-db";
