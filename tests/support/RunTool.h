#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// What one run of a program printed and returned.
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
};

// Runs `program` with `run`, with no standard input and without a controlling terminal, so a
// program that would prompt cannot wait for a person. Waits for it to end.
ToolResult RunTool(const std::string& program, const ToolRun& run);
