#pragma once

#include <string_view>

namespace platform {

// Writes `prompt` to standard output and waits for one key press on the process's console,
// without echo and without waiting for Enter; the key is discarded. Reads the console itself
// (CONIN$), never a redirected standard input. Without a console it writes nothing and
// returns at once, so a run under a script or a service never waits.
void WaitForConsoleKey(std::string_view prompt);

}  // namespace platform
