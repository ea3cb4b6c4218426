#pragma once

#include <cstdarg>
#include <string>

// Marks a printf-style function, whose format is argument `formatAt` and its values from argument
// `valuesFrom` on, for the compiler to check. MinGW's C++ runtime formats as C99 does (%zu included),
// which its compiler checks as `gnu_printf`; there, `printf` would mean Microsoft's formats.
#if defined(__MINGW32__)
#define PRINTF_STYLE(formatAt, valuesFrom) __attribute__((format(gnu_printf, formatAt, valuesFrom)))
#elif defined(__GNUC__)
#define PRINTF_STYLE(formatAt, valuesFrom) __attribute__((format(printf, formatAt, valuesFrom)))
#else
#define PRINTF_STYLE(formatAt, valuesFrom)
#endif

// Returns the printf-style formatting of the arguments, of any length.
PRINTF_STYLE(1, 2) std::string FormatText(const char* format, ...);

// The same with a va_list.
std::string FormatTextV(const char* format, std::va_list arguments);
