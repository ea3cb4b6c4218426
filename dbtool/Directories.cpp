/*
 * Creates missing folders from the outermost inwards, by a recursion that stops at the first
 * folder that exists.
 */
#include "dbtool/Directories.h"

#include "common/Raise.h"

void MakeDirectories(const std::string& directory, platform::Platform& os) {
  if (directory.empty() || os.IsDirectory(directory)) return;
  // Starting at size - 2 passes over a trailing separator: "A\B\" gives the parent "A", not "A\B".
  // For a single character the subtraction wraps round to npos, which searches it whole.
  const std::size_t separator = directory.find_last_of("\\/", directory.size() - 2);
  if (separator != std::string::npos && separator > 0 && directory[separator - 1] != ':')
    MakeDirectories(directory.substr(0, separator), os);
  if (const platform::Status status = os.MakeDirectory(directory); status != platform::kOk)
    RAISE(status, "Unable to create %s", directory.c_str());
}

void MakeParentDirectories(const std::string& path, platform::Platform& os) {
  const std::size_t separator = path.find_last_of("\\/");
  // "/FILE" and "C:\FILE" lie in a root, which is there.
  if (separator == std::string::npos || separator == 0 || path[separator - 1] == ':') return;
  MakeDirectories(path.substr(0, separator), os);
}
