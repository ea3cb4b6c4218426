#include "common/Pause.h"

void Pause(bool flag, platform::Platform& os) {
  if (flag) os.WaitForKeyPress("\nPress any key to continue...\n");
}
