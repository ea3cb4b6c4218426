#include "platform/FileNameText.h"

#include <climits>

#include "platform/win32/WindowsHeaders.h"

namespace platform {

Status NarrowFileNameText(std::u16string_view text, std::string& narrow) {
  narrow.clear();
  if (text.empty()) return kOk;
  if (text.size() > INT_MAX / 4) return kErrorNotEnoughMemory;  // the call counts in int
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  // Without best fit, a character the code page lacks becomes the default character and is
  // told, rather than turning into a look-alike that names another file. A UTF-8 code page
  // takes neither flag nor question, and says so by failing instead.
  const bool utf8 = ::GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* const askDefault = utf8 ? nullptr : &usedDefault;
  const int size = ::WideCharToMultiByte(CP_ACP, flags, wide, length, nullptr, 0, nullptr, askDefault);
  if (size <= 0) return kErrorNoUnicodeTranslation;
  narrow.resize(static_cast<std::size_t>(size));
  if (::WideCharToMultiByte(CP_ACP, flags, wide, length, narrow.data(), size, nullptr, askDefault) != size)
    return kErrorNoUnicodeTranslation;
  return usedDefault ? kErrorNoUnicodeTranslation : kOk;
}

}  // namespace platform
