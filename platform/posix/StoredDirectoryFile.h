#pragma once

#include <string>

#include "platform/Platform.h"

// The file that keeps the simulator directory between runs: the first line of
// $XDG_CONFIG_HOME/kalvoreth/vantra2-path, or of ~/.config/kalvoreth/vantra2-path when
// XDG_CONFIG_HOME is unset or empty. The environment is read at every call.
namespace platform {

// Returns the file's path; "" when no home directory is known.
std::string StoredDirectoryPath();
// Returns the file's first line; "" when the file is missing or cannot be read.
std::string ReadStoredDirectory();
// Makes `directory` the file's one line, creating the folders on the way. The file is written
// under a temporary name and moved into place, so a failure leaves the old one whole.
Status WriteStoredDirectory(const std::string& directory);

}  // namespace platform
