/*
 * Maps one switch letter to the flags it sets; flags are only set, never cleared, so several
 * switches add up in any order.
 */
#include "MergeLib/MergeOptions.h"

bool ApplyMergeSwitch(char letter, MergeOptions& options) {
  switch (letter) {
    case '1':
      options.updateSizes = true;
      options.matchRunways = true;
      return true;
    case 'K':
      options.keepFiles = true;
      return true;
    case 'R':
      options.matchRunways = true;
      return true;
    case 'S':
      options.updateSizes = true;
      return true;
    default:
      return false;
  }
}
