#pragma once

#include <new>
#include <utility>

#include "common/Raise.h"
#include "platform/Platform.h"

// Runs `work` and returns what it returns. An allocation that fails within it ends the work as
// the system's error 8, "Not enough memory": a LocatedException like every other failure, so a
// run out of memory reports and exits as any failed run does instead of aborting. By the time
// it is raised the work has unwound, its output files' temporaries are gone and its memory is
// free again, so the report can be made.
template <class Work>
decltype(auto) RaisingFailedAllocations(Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (const std::bad_alloc&) {
    RAISE(platform::kErrorNotEnoughMemory, "Not enough memory");
  }
}
