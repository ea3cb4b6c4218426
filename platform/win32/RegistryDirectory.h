#pragma once

#include <string>

#include "platform/Platform.h"

// The registry value that keeps the simulator directory between runs: "PATH" under
// HKEY_LOCAL_MACHINE\SOFTWARE\Quorvane\Vantra II, where the simulator's own installer puts it.
namespace platform {

inline constexpr const char* kSimulatorRegistryKey = "SOFTWARE\\Quorvane\\Vantra II";
inline constexpr const char* kSimulatorRegistryValue = "PATH";
// The most bytes the value may hold, its terminating zero included: a longer directory could
// not be used with the ANSI file calls, whose paths end at MAX_PATH.
inline constexpr unsigned kSimulatorRegistryCapacity = 260;

// Returns the value's text: its bytes up to the first zero byte, or all of them when none is
// zero (the value's type is not examined). "" when the key or the value is missing, or the
// text with its terminating zero would take more than kSimulatorRegistryCapacity bytes.
std::string ReadRegistryDirectory();
// Creates or opens the key and sets the value to `directory` as REG_SZ, its terminating zero
// included. Returns the status of opening the key: a directory the user chose is good for
// this run even when it could not be kept for the next.
Status WriteRegistryDirectory(const std::string& directory);

}  // namespace platform
