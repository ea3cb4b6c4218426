#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

#include "tests/support/RunTool.h"
#include "tests/support/ScopedRegistryValue.h"

namespace {

// Where the simulator's installer records its directory, and so where the tool looks first.
constexpr const char* kSimulatorKey = "SOFTWARE\\Quorvane\\Vantra II";
constexpr const char* kSimulatorValue = "PATH";

// Quotes `argument` so that the C runtime's command-line parser gives it back unchanged:
// backslashes count only before a quote.
std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Orders variable names as Windows does in an environment block: ignoring case.
struct IgnoringCase {
  bool operator()(const std::string& left, const std::string& right) const {
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                        [](char a, char b) { return AsciiUpper(a) < AsciiUpper(b); });
  }
};

// Returns this process's environment with `changes` applied, as a block for CreateProcessA:
// "NAME=value" strings, each ending in a zero byte, sorted by name, and one more zero byte.
std::string EnvironmentBlock(const std::map<std::string, std::optional<std::string>>& changes) {
  std::map<std::string, std::string, IgnoringCase> variables;
  char* const strings = ::GetEnvironmentStringsA();
  for (const char* entry = strings; entry != nullptr && *entry != '\0'; entry += std::strlen(entry) + 1) {
    const std::string text(entry);
    // Names such as "=C:" (the current directory of a drive) begin with '='.
    const std::size_t equals = text.find('=', 1);
    if (equals == std::string::npos) continue;
    variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  if (strings != nullptr) ::FreeEnvironmentStringsA(strings);
  for (const auto& [name, value] : changes) {
    if (value)
      variables[name] = *value;
    else
      variables.erase(name);
  }
  std::string block;
  for (const auto& [name, value] : variables) block += name + "=" + value + '\0';
  return block + '\0';
}

// Reads `pipe` to its end.
std::string ReadAll(HANDLE pipe) {
  std::string text;
  char buffer[65536];
  DWORD count = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) && count > 0) text.append(buffer, count);
  return text;
}

// Returns `text` with each CR LF turned into LF, as a reader in text mode gets it.
std::string WithoutCarriageReturns(const std::string& text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result += text[i];
  }
  return result;
}

// A pipe whose write end the child inherits.
struct OutputPipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  bool Open() {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreatePipe(&read, &write, &inherit, 0) && ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  }
  void CloseWrite() {
    if (write != nullptr) ::CloseHandle(write);
    write = nullptr;
  }
  ~OutputPipe() {
    CloseWrite();
    if (read != nullptr) ::CloseHandle(read);
  }
};

}  // namespace

ToolResult RunTool(const std::string& program, const ToolRun& run) {
  ToolResult result;
  // Where the simulator's 32-bit installer writes it; the 64-bit view, read after it, holds none.
  ScopedRegistryValue simulator(kSimulatorKey, kSimulatorValue, KEY_WOW64_32KEY);
  ScopedRegistryValue otherView(kSimulatorKey, kSimulatorValue, KEY_WOW64_64KEY);
  otherView.Remove();
  if (run.simulatorDirectory)
    simulator.SetText(*run.simulatorDirectory);
  else
    simulator.Remove();

  OutputPipe output;
  OutputPipe error;
  if (!output.Open() || !error.Open()) {
    ADD_FAILURE() << "CreatePipe failed: " << ::GetLastError();
    return result;
  }
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE nothing = ::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                       OPEN_EXISTING, 0, nullptr);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = output.write;
  startup.hStdError = error.write;
  std::string commandLine = Quoted(program);
  for (const std::string& argument : run.arguments) {
    commandLine += ' ';
    commandLine += Quoted(argument);
  }
  std::string environment = EnvironmentBlock(run.environment);
  PROCESS_INFORMATION process{};
  // DETACHED_PROCESS: no console, so a pause returns at once instead of waiting for a key.
  const BOOL started = ::CreateProcessA(
      program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, environment.data(),
      run.workingDirectory.empty() ? nullptr : run.workingDirectory.c_str(), &startup, &process);
  const DWORD startError = ::GetLastError();
  if (nothing != INVALID_HANDLE_VALUE) ::CloseHandle(nothing);
  // The child holds its own copies; the pipes end when it closes them.
  output.CloseWrite();
  error.CloseWrite();
  if (!started) {
    ADD_FAILURE() << "cannot start " << program << ": error " << startError;
    return result;
  }
  // Both pipes are read at once, so a child that fills one while the other is read never stalls.
  std::string errorText;
  std::thread errorReader([&] { errorText = ReadAll(error.read); });
  result.standardOutput = WithoutCarriageReturns(ReadAll(output.read));
  errorReader.join();
  result.standardError = WithoutCarriageReturns(errorText);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  if (::GetExitCodeProcess(process.hProcess, &exitCode)) result.exitStatus = static_cast<int>(exitCode);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return result;
}

std::string PrintedSimulatorDirectory(const std::string& directory) {
  std::string printed = directory;
  std::transform(printed.begin(), printed.end(), printed.begin(), AsciiUpper);
  return printed + "\\";
}

int ErrorExitStatus(std::uint32_t code) { return code <= 1 ? 255 : static_cast<int>(code); }
