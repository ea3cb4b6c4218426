#pragma once

#include <string>

#include "platform/Platform.h"

// The program-wide simulator directory: found once per run, read everywhere, and the root that
// every relative name (DATABASE\AIRPORT.DBD, SYSTEM\AIRPORT.POD) is taken against.

// Where FindSimulatorDirectory found the simulator directory.
enum class DirectoryOrigin { kGiven, kExplicit, kStored, kChosen };
struct FoundDirectory {
  DirectoryOrigin origin;
  std::string source;  // as the platform names it (for kChosen, where it was stored); "" for kGiven
};

// Sets the simulator directory to the first of: `directory` when given; the platform's
// explicit choice; the first stored directory, its surrounding quotes dropped, that is
// absolute and holds VANTRA2.EXE (any other names a folder that is no longer, or never was,
// the simulator's); the user's choice, made absolute, once it is stored. The given and the
// explicit directory are the user's word and are not checked. Raises 3 "Cannot find Vantra2
// directory" when none can be had. Returns where the directory came from.
FoundDirectory FindSimulatorDirectory(const char* directory = nullptr,
                                      platform::Platform& os = platform::Default());
// Tells whether `directory` holds the simulator's program VANTRA2.EXE, a file in any letter case.
bool HoldsSimulatorProgram(const std::string& directory, platform::Platform& os = platform::Default());
// Returns the simulator directory (ending in a separator), "" before FindSimulatorDirectory.
std::string GetSimulatorDirectory();

// Returns `name` without the simulator directory in front (compared ignoring case), in upper
// case: the name by which files are looked up in archives.
std::string RelativeName(const std::string& name, platform::Platform& os = platform::Default());
// Returns the simulator directory followed by RelativeName(name).
std::string FullPath(const std::string& name, platform::Platform& os = platform::Default());
