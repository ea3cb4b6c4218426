#pragma once

#include <string>

#include "PodLib/FileImage.h"
#include "platform/Platform.h"

// The search list: the program-wide ordered set of open POD archives through which every
// database file is found, names relative to the simulator directory (SimulatorDirectory.h). A
// loose file under the simulator directory always wins over the archives; among archives, the
// first opened wins.

// Where FindFile may take a file from.
enum class FileSource { kLooseOrArchive, kArchivesOnly };
// Whether ExtractFile overwrites a loose file that is already there.
enum class Replace { kNo, kYes };

// Opens SYSTEM\X.POD style archive `name` (relative) and appends it, unless already open.
// The archive is unmapped through `os`, which must outlive its stay in the search list.
int OpenPod(const std::string& name, platform::Platform& os = platform::Default());
// Closes every archive; images attached to them become invalid.
void CloseAllPods();
// Tells whether the open archive `archiveName` (relative, as for OpenPod) holds file `name`;
// false when it is not open.
bool OpenPodHolds(const std::string& archiveName, const std::string& name,
                  platform::Platform& os = platform::Default());
// Fills `image` with file `name`; raises 2 "Unable to open %s" when no source holds it.
int FindFile(const std::string& name, FileImage& image, FileSource source,
             platform::Platform& os = platform::Default());
// Writes file `name` from the archives to its place under the simulator directory, removing
// first the temporaries of it that an interrupted run left. Returns false, writing nothing,
// when the loose file exists and `replace` is kNo.
bool ExtractFile(const std::string& name, Replace replace, platform::Platform& os = platform::Default());
