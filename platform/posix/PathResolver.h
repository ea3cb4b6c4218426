#pragma once

#include <string>
#include <string_view>

namespace platform {

// Turns the Windows paths that the libraries speak into POSIX paths, finding each component
// without regard to the case of ASCII letters, as a Windows file system would. Holds no state:
// every call looks at the directories as they are now.
class PathResolver {
 public:
  // Returns `path` with '\' turned into '/' and each component that exists in some letter
  // case replaced by that entry's name: an exact match wins, else the lexically first entry
  // equal to it ignoring case. From the first component that exists in no case on, the rest is
  // kept as given, so a name about to be created takes the case of an existing variant, or
  // else the case given. A relative path stays relative to the current directory.
  std::string Resolve(std::string_view path) const;

  // Returns the directory part of a POSIX path: "/" for an entry of the root, "." for a bare name.
  static std::string ParentOf(std::string_view path);
};

}  // namespace platform
