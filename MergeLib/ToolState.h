#pragma once

#include <string>
#include <string_view>

#include "platform/Platform.h"

// The folder beside the simulator's files where the tools keep their own state (the lock, the
// history of runs). The simulator never looks there, and nothing of the simulator's own goes
// there.

// Returns the path of `relative` ("LOCK") in that folder of the simulator directory found last.
std::string ToolStatePath(std::string_view relative);
// Makes the folder when it is missing. Returns the system's code: kOk when it stands.
[[nodiscard]] platform::Status MakeToolStateFolder(platform::Platform& os);
