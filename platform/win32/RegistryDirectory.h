#pragma once

#include <string>

#include "platform/Platform.h"

// The registry value that keeps the simulator directory between runs: "PATH" under
// HKEY_LOCAL_MACHINE\SOFTWARE\Quorvane\Vantra II, where the simulator's own installer puts it.
// Its installer is a 32-bit program, so on 64-bit Windows the value lies in the registry's
// 32-bit view (shown under SOFTWARE\WOW6432Node), which the 32-bit tool of old read too.
namespace platform {

inline constexpr const char* kSimulatorRegistryKey = "SOFTWARE\\Quorvane\\Vantra II";
inline constexpr const char* kSimulatorRegistryValue = "PATH";
// The most bytes the value may hold, its terminating zero included: a longer directory could
// not be used with the ANSI file calls, whose paths end at MAX_PATH.
inline constexpr unsigned kSimulatorRegistryCapacity = 260;

// The registry's two views of HKEY_LOCAL_MACHINE\SOFTWARE on 64-bit Windows.
enum class RegistryView { k32Bit, k64Bit };

// Returns the value's text in `view`: its bytes up to the first zero byte, or all of them when
// none is zero (the value's type is not examined). "" when the key or the value is missing, or
// the text with its terminating zero would take more than kSimulatorRegistryCapacity bytes.
std::string ReadRegistryDirectory(RegistryView view);
// Creates or opens the key in `view` and sets the value to `directory` as REG_SZ, its
// terminating zero included. Returns the system's code of the first step that fails.
Status WriteRegistryDirectory(const std::string& directory, RegistryView view);
// Names the value in `view` as regedit shows it, for people.
std::string RegistryDirectoryPlace(RegistryView view);

}  // namespace platform
