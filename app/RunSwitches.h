#pragma once

// The switches of one run: all off at start, only ever switched on while the arguments are
// parsed, and fixed from then on.
struct RunSwitches {
  bool updateSizes = false;   // -S, -1: bring each DEX file to its template's record size
  bool matchRunways = false;  // -R, -1: give DEX runways the keys of the database's runways
  bool keepFiles = false;     // -K: leave the database files in DATABASE after packing
  bool pauseOnError = false;  // -P, -PX
  bool pauseOnExit = false;   // -PX
};
