#pragma once

#include "dbtool/CommandContext.h"

// The entry function of each command of kalvoreth-db, one file each; dbtool/CommandTable.cpp
// lists them with their usage and the rules of their arguments.
int RunStatus(const CommandContext& context);
int RunRestore(const CommandContext& context);
int RunHistory(const CommandContext& context);
int RunUndo(const CommandContext& context);
int RunVerify(const CommandContext& context);
int RunList(const CommandContext& context);
int RunExtract(const CommandContext& context);
int RunPreview(const CommandContext& context);
int RunDump(const CommandContext& context);
int RunMakeDex(const CommandContext& context);
int RunDiff(const CommandContext& context);
int RunSetDir(const CommandContext& context);
int RunAssociate(const CommandContext& context);
