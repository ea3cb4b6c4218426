#pragma once

// When a run waits for a key before it ends, so that a window that closes with the program
// can still be read: the program's own switches, apart from the merge's (MergeOptions).
struct PauseSwitches {
  bool onError = false;  // -P, -PX
  bool onExit = false;   // -PX
};
