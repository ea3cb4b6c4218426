#include "common/Pause.h"

#include "common/MessageSink.h"

void Pause(bool flag, platform::Platform& os) {
  if (!flag) return;
  MessageSink::Flush();  // the lines the prompt follows
  os.WaitForKeyPress("\nPress any key to continue...\n");
}
