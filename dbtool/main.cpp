// kalvoreth-db: the companion command. Its commands are listed in dbtool/CommandTable.cpp.
#include <string>
#include <vector>

#include "dbtool/FrontEnd.h"

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunDbTool(words, platform::Default());
}
