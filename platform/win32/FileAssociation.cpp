#include "platform/FileAssociation.h"

#include "platform/win32/WindowsHeaders.h"
// After windows.h, which it builds on.
#include <shlobj.h>

namespace platform {
namespace {

// Where the current user's file types live: no administrator's rights are needed there, and
// they take precedence over the machine's.
constexpr const char* kClasses = "Software\\Classes\\";

// Sets the default value of the key `path` under the user's classes to `text`, creating the key.
Status SetDefault(const std::string& path, const std::string& text) {
  HKEY key = nullptr;
  const LSTATUS created = ::RegCreateKeyExA(HKEY_CURRENT_USER, (kClasses + path).c_str(), 0, nullptr, 0,
                                            KEY_WRITE, nullptr, &key, nullptr);
  if (created != ERROR_SUCCESS) return static_cast<Status>(created);
  const LSTATUS set = ::RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                       static_cast<DWORD>(text.size() + 1));
  ::RegCloseKey(key);
  return static_cast<Status>(set);
}

// Returns the default value of the key `path` under the user's classes; "" when there is none.
std::string DefaultOf(const std::string& path) {
  char text[MAX_PATH] = {};
  DWORD size = sizeof text;
  if (::RegGetValueA(HKEY_CURRENT_USER, (kClasses + path).c_str(), nullptr, RRF_RT_REG_SZ, nullptr, text, &size) !=
      ERROR_SUCCESS)
    return {};
  return text;
}

// Returns `text` in quotes, so that the command line keeps it one argument whatever it holds.
std::string Quoted(const std::string& text) { return '"' + text + '"'; }

// Returns the command line the shell runs: the file's path is "%1".
std::string CommandLine(const FileCommand& command) {
  std::string line = Quoted(command.program);
  for (std::string argument : command.arguments) {
    const std::size_t file = argument.find(kFileArgument);
    if (file != std::string::npos) argument.replace(file, kFileArgument.size(), "%1");
    line += ' ';
    line += argument.find_first_of(" %") == std::string::npos ? argument : Quoted(argument);
  }
  return line;
}

// Tells Explorer that file types changed, so that it shows the new commands at once.
void AnnounceChange() { ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

}  // namespace

std::string ProgramBesideThisOne(std::string_view name) {
  char path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string self(path, length < MAX_PATH ? length : 0);
  return self.substr(0, self.find_last_of("\\/") + 1) + std::string(name) + ".exe";
}

Status RegisterFileType(const FileType& type) {
  for (const FileCommand& command : type.commands)
    if (::GetFileAttributesA(command.program.c_str()) == INVALID_FILE_ATTRIBUTES) return kErrorFileNotFound;
  // Commands of an earlier registration that this one lacks must not linger.
  const LSTATUS removed = ::RegDeleteTreeA(HKEY_CURRENT_USER, (kClasses + type.name).c_str());
  if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND) return static_cast<Status>(removed);
  Status status = SetDefault(type.name, type.description);
  if (status == kOk && !type.commands.empty()) status = SetDefault(type.name + "\\shell", type.commands.front().verb);
  for (const FileCommand& command : type.commands) {
    const std::string verb = type.name + "\\shell\\" + command.verb;
    if (status == kOk && !command.label.empty()) status = SetDefault(verb, command.label);
    if (status == kOk) status = SetDefault(verb + "\\command", CommandLine(command));
  }
  if (status == kOk) status = SetDefault(type.extension, type.name);
  AnnounceChange();
  return status;
}

Status UnregisterFileType(const FileType& type) {
  const LSTATUS removed = ::RegDeleteTreeA(HKEY_CURRENT_USER, (kClasses + type.name).c_str());
  if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND) return static_cast<Status>(removed);
  // Another program may have taken the extension since; then it stays that program's.
  const std::string extension = kClasses + type.extension;
  HKEY key = nullptr;
  if (DefaultOf(type.extension) == type.name &&
      ::RegOpenKeyExA(HKEY_CURRENT_USER, extension.c_str(), 0, KEY_READ | KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    LSTATUS status = ::RegDeleteValueA(key, nullptr);
    DWORD subkeys = 0;
    DWORD values = 0;
    if (status == ERROR_SUCCESS)
      status = ::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                  nullptr, nullptr, nullptr);
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS) return static_cast<Status>(status);
    // The key goes only when nothing else is kept under it (the system's "Open with" lists are).
    if (subkeys == 0 && values == 0) ::RegDeleteKeyA(HKEY_CURRENT_USER, extension.c_str());
  }
  AnnounceChange();
  return kOk;
}

}  // namespace platform
