#include "platform/win32/FolderBrowser.h"

#include "platform/win32/WindowsHeaders.h"
// After windows.h, which they build on.
#include <objbase.h>
#include <shlobj.h>

namespace platform {
namespace {

constexpr const char* kTitle = "The registry entry pointing to Vantra II is missing. ";
constexpr const char* kFoundText = "VANTRA2.EXE found.  Click OK to use this directory.";
constexpr const char* kSelectText = "Select a directory containing VANTRA2.EXE";

// Returns the file-system path of `item`; "" when it has none.
std::string PathOf(LPCITEMIDLIST item) {
  char path[MAX_PATH] = {};
  if (!::SHGetPathFromIDListA(item, path)) return {};
  path[MAX_PATH - 1] = '\0';
  return path;
}

// Lets the user confirm a folder only while it holds the simulator's program.
int CALLBACK OnBrowserEvent(HWND window, UINT message, LPARAM parameter, LPARAM) {
  bool found = false;
  if (message == BFFM_SELCHANGED && parameter != 0) {
    const std::string folder = PathOf(reinterpret_cast<LPCITEMIDLIST>(parameter));
    found = !folder.empty() &&
            ::GetFileAttributesA((folder + "\\vantra2.exe").c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  ::SendMessageA(window, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(found ? kFoundText : kSelectText));
  ::SendMessageA(window, BFFM_ENABLEOK, 0, found ? 1 : 0);
  return 0;
}

// Frees an item list that the shell allocated, with the shell's own allocator.
void FreeItemList(LPITEMIDLIST item) {
  IMalloc* allocator = nullptr;
  if (FAILED(::SHGetMalloc(&allocator)) || allocator == nullptr) return;
  allocator->Free(item);
  allocator->Release();
}

// Keeps COM initialised for the calling thread while it lives, when it could be.
class ComScope {
 public:
  ComScope() : initialised_(SUCCEEDED(::CoInitialize(nullptr))) {}
  ~ComScope() {
    if (initialised_) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialised_;  // S_FALSE (already initialised) counts too, and is balanced the same way
};

}  // namespace

std::string BrowseForSimulatorDirectory() {
  const ComScope com;
  char displayName[MAX_PATH] = {};
  BROWSEINFOA browse{};
  browse.hwndOwner = nullptr;
  browse.pidlRoot = nullptr;
  browse.pszDisplayName = displayName;
  browse.lpszTitle = kTitle;
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
  browse.lpfn = OnBrowserEvent;
  browse.lParam = 0;
  // Null when the user cancels, and when no window can be made (a session without a desktop).
  LPITEMIDLIST chosen = ::SHBrowseForFolderA(&browse);
  if (chosen == nullptr) return {};
  std::string path = PathOf(chosen);
  FreeItemList(chosen);
  return path;
}

}  // namespace platform
