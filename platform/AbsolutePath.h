#pragma once

#include <string>
#include <string_view>

namespace platform {

// Tells whether `path` names its place whatever the current directory: on POSIX a path that
// begins with '/'; on Windows a drive and its root ("C:\", "C:/") or a share ("\\server\...").
// A Windows path that names a drive without its root, or the root of no drive ("\Games"),
// depends on a current directory and is not absolute.
bool IsAbsolutePath(std::string_view path);

// Returns `path` made absolute against the current directory, as the system resolves it (on
// POSIX without resolving links: "." components are dropped, ".." kept, letter case kept). ""
// for "".
std::string AbsolutePath(const std::string& path);

}  // namespace platform
