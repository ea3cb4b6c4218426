#pragma once

#include "platform/Platform.h"

// When `flag` is set, writes out the progress lines held back (MessageSink::Flush), prompts on
// standard output and waits for one key press. Without a console it returns at once, so a
// scripted run never hangs. Never raises.
void Pause(bool flag, platform::Platform& os = platform::Default());
