#pragma once

#include <string>

#include "platform/Platform.h"

// Creates `directory` and the parents it lacks, as "--to DIR" and "--out FILE" ask. Raises
// "Unable to create %s" with the system's code.
void MakeDirectories(const std::string& directory, platform::Platform& os);
// Creates the folder that holds `path`, and the parents it lacks; nothing when `path` names
// no folder. Raises as MakeDirectories.
void MakeParentDirectories(const std::string& path, platform::Platform& os);
