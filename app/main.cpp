#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/RunLoop.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Each database's buffers are about the size of the previous one's. Kept in the heap when
  // freed, instead of handed back to the system, they are reused without the page faults of
  // fresh memory, which cost more than anything else in a run.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunProgram(arguments);
}
