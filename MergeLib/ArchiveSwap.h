#pragma once

#include <string>

#include "platform/Platform.h"

// The two steps that put a new archive in place of the old one so that the archive's name
// stands for a whole archive, the old or the new, at every instant: whenever the run stops,
// by an error, a crash or a power cut, the simulator still starts and the next run finishes
// the job. Every archive must be closed.

// Makes `backup` a second name of `archive`: a hard link, or where the file system has none,
// a copy written to a temporary, flushed and moved into place (temporaries of the backup that
// an interrupted run left are removed first); then flushes the directory.
// Raises "Error renaming %s to %s" (`archive`, `backup`) with the system's code; `archive` is
// then untouched, no temporary is left, and `backup` is absent, or whole when only the
// directory flush failed.
void BackUpArchive(const std::string& archive, const std::string& backup, platform::Platform& os);

// Moves `from` over `to` in one atomic replace, then flushes the directory; `from` is gone
// afterwards even when both were names of one file. Raises "Error moving %s to %s" (`from`,
// `to`) with the system's code; `to` is then still the old file, or already the new one when
// only the directory flush failed.
void SwapIntoPlace(const std::string& from, const std::string& to, platform::Platform& os);
