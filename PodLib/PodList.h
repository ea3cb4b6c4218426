#pragma once

#include <string>

#include "PodLib/FileImage.h"
#include "platform/Platform.h"

// The search list: the program-wide simulator directory and the ordered set of open POD
// archives through which every database file is found. A loose file under the simulator
// directory always wins over the archives; among archives, the first opened wins.

// Where FindFile may take a file from.
enum class FileSource { kLooseOrArchive, kArchivesOnly };
// Whether ExtractFile overwrites a loose file that is already there.
enum class Replace { kNo, kYes };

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
FoundDirectory FindSimulatorDirectory(const char* directory = nullptr, platform::Platform& os = platform::Default());
// Tells whether `directory` holds the simulator's program VANTRA2.EXE, a file in any letter case.
bool HoldsSimulatorProgram(const std::string& directory, platform::Platform& os = platform::Default());
// Returns the simulator directory (ending in a separator), "" before FindSimulatorDirectory.
std::string GetSimulatorDirectory();

// Returns `name` without the simulator directory in front (compared ignoring case), in upper
// case: the name by which files are looked up in archives.
std::string RelativeName(const std::string& name, platform::Platform& os = platform::Default());
// Returns the simulator directory followed by RelativeName(name).
std::string FullPath(const std::string& name, platform::Platform& os = platform::Default());

// Opens SYSTEM\X.POD style archive `name` (relative) and appends it, unless already open.
// The archive is unmapped through `os`, which must outlive its stay in the search list.
int OpenPod(const std::string& name, platform::Platform& os = platform::Default());
// Closes every archive; images attached to them become invalid.
void CloseAllPods();
// Fills `image` with file `name`; raises 2 "Unable to open %s" when no source holds it.
int FindFile(const std::string& name, FileImage& image, FileSource source,
             platform::Platform& os = platform::Default());
// Writes file `name` from the archives to its place under the simulator directory, removing
// first the temporaries of it that an interrupted run left. Returns false, writing nothing,
// when the loose file exists and `replace` is kNo.
bool ExtractFile(const std::string& name, Replace replace, platform::Platform& os = platform::Default());
