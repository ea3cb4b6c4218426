#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

// Appends the DEX names of list file `name` to `list`: one name per line, trimmed, empty lines
// skipped. Every line is a name, so list files neither nest nor carry switches. Raises when the
// file cannot be mapped (a missing or an empty file).
void ReadListFile(const std::string& name, std::vector<std::string>& list,
                  platform::Platform& os = platform::Default());
