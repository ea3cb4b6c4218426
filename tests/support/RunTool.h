#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What one run of a program printed and returned. Output is read as text: the CR LF line ends
// that a Windows console program writes arrive as LF.
struct ToolResult {
  int exitStatus = -1;  // -1 when it did not exit normally
  std::string standardOutput;
  std::string standardError;
};

// Where and how a program runs.
struct ToolRun {
  std::vector<std::string> arguments;                             // without the program's name
  std::map<std::string, std::optional<std::string>> environment;  // set, or unset with nullopt
  std::string workingDirectory;                                   // "" keeps the current one
  // The simulator directory that the tool finds without asking, nullopt for none: on POSIX the
  // variable VANTRA2_DIR; on Windows the registry value that the simulator's installer writes
  // (in the registry's 32-bit view, the 64-bit view's removed), set for the run (or removed)
  // and put back as it was afterwards. A stored value counts only where VANTRA2.EXE is, so on
  // Windows the directory must hold it.
  std::optional<std::string> simulatorDirectory;
};

// Runs `program` with `run`, with no standard input and without a terminal or console, so a
// program that would prompt or pause cannot wait for a person. Waits for it to end.
ToolResult RunTool(const std::string& program, const ToolRun& run);

// Returns how the tool prints the simulator directory `directory` (absolute) given as
// ToolRun::simulatorDirectory: on POSIX as it is with '/' appended; on Windows in upper case
// with '\' appended.
std::string PrintedSimulatorDirectory(const std::string& directory);

// Returns the exit status of a run that ends with an error of code `code`: on POSIX the code
// when it lies from 2 to 254, else 255; on Windows the code itself, but 255 for 0 and 1.
int ErrorExitStatus(std::uint32_t code);
