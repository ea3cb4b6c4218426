#pragma once

#include <string_view>

// The parts of a file's name that the installation's paths and archive entries are cut into.
// Both separators count everywhere: Windows paths and archive entries use '\', POSIX paths '/'.

// Returns the part of `path` after its last '\' or '/'; all of it when it holds neither.
std::string_view BaseName(std::string_view path);
// Returns the part of `fileName` before its first '.': the stem that a database's files share
// ("AIRPORT" of "AIRPORT.DBD"); all of it when it holds no '.'.
std::string_view Stem(std::string_view fileName);
