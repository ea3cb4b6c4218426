// hold-installation-lock SIMDIR: takes the installation lock of SIMDIR exclusively, as a run
// that changes it does, says "held" on standard output, and holds it until its standard input
// ends or it is killed. Tests start it to keep other runs waiting for as long as they need.
#include <cstdio>

#include "MergeLib/InstallationLock.h"
#include "PodLib/SimulatorDirectory.h"
#include "common/LocatedException.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: hold-installation-lock SIMDIR\n", stderr);
    return 64;
  }
  try {
    FindSimulatorDirectory(argv[1]);
    const InstallationLock lock =
        InstallationLock::Take(platform::LockKind::kExclusive, "hold-installation-lock", platform::Default());
    std::puts("held");
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
  } catch (const LocatedException& error) {
    std::fprintf(stderr, "%s\n", error.Describe().c_str());
    return 1;
  }
  return 0;
}
