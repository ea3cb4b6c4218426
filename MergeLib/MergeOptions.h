#pragma once

// The switches that change what a merge does, the same for every DEX file of a run: all off
// at start, only ever switched on while the arguments are read.
struct MergeOptions {
  bool updateSizes = false;   // -S: bring each DEX file to its template's record size
  bool matchRunways = false;  // -R: give DEX runways the keys of the database's runways
  bool keepFiles = false;     // -K: leave the database files in DATABASE after packing
};

// Switches on what merge switch `letter` (upper case) asks for: 'S', 'R', 'K', or '1' for
// the conversions of DEX files made for Vantra 1, -S and -R together. Returns false, changing
// nothing, for any other letter.
bool ApplyMergeSwitch(char letter, MergeOptions& options);
