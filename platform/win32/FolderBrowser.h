#pragma once

#include <string>

namespace platform {

// Shows the shell's folder browser, which lets the user confirm only a folder that holds
// VANTRA2.EXE, and returns the chosen folder's path; "" when the user cancels or the browser
// cannot be shown (no desktop to show it on). Initialises COM for the calling thread for
// the browser's lifetime.
std::string BrowseForSimulatorDirectory();

}  // namespace platform
