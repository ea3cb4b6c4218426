#pragma once

#include "dbtool/CommandContext.h"

// The entry function of each command of kalvoreth-db, one file each; dbtool/main.cpp lists
// them with their usage.
int RunStatus(const CommandContext& context);
int RunRestore(const CommandContext& context);

// dbtool/Dump.cpp: a database or DEX file as CSV or JSON.
int RunDump(const CommandContext& context);
// dbtool/MakeDex.cpp: a DEX file from a CSV file.
int RunMakeDex(const CommandContext& context);
// dbtool/Diff.cpp: the DEX file between two versions of a database.
int RunDiff(const CommandContext& context);

// Shows what kalvoreth would do with DEX files, changing nothing (dbtool/Preview.cpp).
int RunPreview(const CommandContext& context);
