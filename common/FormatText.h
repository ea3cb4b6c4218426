#pragma once

#include <cstdarg>
#include <string>

// Returns the printf-style formatting of the arguments, of any length.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string
FormatText(const char* format, ...);

// The same with a va_list.
std::string FormatTextV(const char* format, std::va_list arguments);
