/*
 * Prints the program's fixed banner and help texts with plain fputs calls to standard error, so
 * standard output receives none of it.
 */
#include "app/Console.h"

#include <cstdio>

void PrintBanner() {
  std::fputs("Kalvoreth 1.2\n", stderr);
  std::fputs("Installs navigation-data updates (DEX files) into Vantra II.\n", stderr);
  std::fputs("\n", stderr);
}

void PrintUsage() {
  constexpr const char* kLines[] = {
      "You must supply the name of the DEX file to import.\n",
      "You can also use the following options:\n",
      "  -S  Update DEX sizes from Vantra1 DEX\n",
      "  -R  Match Runway based on Airport/Runway instead of key\n",
      "  -1  Do all Vantra 1 conversions (implies -R and -S)\n",
      "  -K  Keep files after packing into POD\n",
      "  -P  Pause on error\n",
      "  -PX Pause on exit\n",
      "\nIf DEX filename begins with \"@\" it is read as a list of DEX files.\n",
  };
  // fputs adds no line end, so each entry carries its own; the last also starts with one, which
  // sets it off by an empty line.
  for (const char* line : kLines) std::fputs(line, stderr);
}
