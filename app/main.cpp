/*
 * Hands the arguments after the program's name to RunProgram and returns its status.
 */
#include <string>
#include <vector>

#include "app/RunLoop.h"
#include "platform/FreedMemory.h"

int main(int argc, char** argv) {
  platform::KeepFreedMemoryForReuse();
  // An argc of 0 gives an empty range instead of one starting past its end.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunProgram(arguments);
}
