#pragma once

#include <string>

#include "MergeLib/InstallationLock.h"
#include "PodLib/PodFile.h"
#include "dbtool/CommandContext.h"

// An archive named on the command line, open; one of the installation's is read under its lock.
struct ArchiveOperand {
  InstallationLock lock;  // holds nothing for an archive outside the installation
  PodFile archive;
  std::string path;  // as opened
};

// Opens the archive that `operand` names: a database stem in any case ("waypoint") names
// SYSTEM\<STEM>.POD under the simulator directory, found as kalvoreth finds it; anything else
// is the path of a POD file. Raises what FindInstallation and PodFile::Open raise.
ArchiveOperand OpenArchiveOperand(const std::string& operand, const CommandContext& context);
