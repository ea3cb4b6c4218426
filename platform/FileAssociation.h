#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace platform {

// Stands, in a FileCommand's argument, for the path of the file the command is run on.
inline constexpr std::string_view kFileArgument = "{file}";

// A command that files of a type offer in the system's file manager: `program` run with
// `arguments`.
struct FileCommand {
  std::string verb;                    // the command's name: "open" for what a double-click runs
  std::string label;                   // shown in the file's menu; "" for the system's own name
  std::string program;                 // the program's path
  std::vector<std::string> arguments;  // each may hold kFileArgument
};

// A type of file that the system's file manager knows by the name's extension.
struct FileType {
  std::string extension;              // ".dex"
  std::string name;                   // the type's identifier, "Kalvoreth.DexFile"
  std::string description;            // shown for files of the type
  std::vector<FileCommand> commands;  // the first one is what a double-click runs
};

// Returns the path of the program `name` (without extension) in the folder of the program
// that is running, as the system names programs ("kalvoreth" gives ...\kalvoreth.exe).
std::string ProgramBesideThisOne(std::string_view name);

// Makes files of `type` offer its commands to the current user only (no administrator's
// rights needed), replacing what this type offered before. Returns the system's code;
// kErrorFileNotFound when a command's program is missing, with nothing changed, and
// kErrorNotSupported where the system keeps no file types of its own (POSIX).
[[nodiscard]] Status RegisterFileType(const FileType& type);
// Takes back what RegisterFileType made: the type, and the extension's tie to it while the
// extension still names it. Nothing registered is no failure. Returns the system's code;
// kErrorNotSupported as for RegisterFileType.
[[nodiscard]] Status UnregisterFileType(const FileType& type);

}  // namespace platform
