#pragma once

#include "dbtool/CommandContext.h"

// The entry function of each command of kalvoreth-db, one file each; dbtool/main.cpp lists
// them with their usage.

// Shows what kalvoreth would do with DEX files, changing nothing (dbtool/Preview.cpp).
int RunPreview(const CommandContext& context);
