#include "platform/win32/ConsoleKey.h"

#include <cstdio>

#include "platform/win32/ScopedHandle.h"
#include "platform/win32/WindowsHeaders.h"

namespace platform {
namespace {

// Shift, Control, Alt and the lock keys change other keys; alone they are no key press.
bool IsModifier(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

}  // namespace

void WaitForConsoleKey(std::string_view prompt) {
  const ScopedHandle console(::CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                           nullptr));
  DWORD mode = 0;
  if (!console.IsValid() || !::GetConsoleMode(console.Get(), &mode)) return;
  std::fwrite(prompt.data(), 1, prompt.size(), stdout);
  std::fflush(stdout);
  // Raw console events: nothing is echoed, and no line has to end first.
  for (;;) {
    INPUT_RECORD record{};
    DWORD count = 0;
    if (!::ReadConsoleInputA(console.Get(), &record, 1, &count) || count == 0) return;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        !IsModifier(record.Event.KeyEvent.wVirtualKeyCode))
      return;
  }
}

}  // namespace platform
