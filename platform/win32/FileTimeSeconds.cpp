#include "platform/win32/FileTimeSeconds.h"

namespace platform {
namespace {

constexpr std::int64_t kIntervalsPerSecond = 10'000'000;
// From 1601-01-01 to 1970-01-01: 369 years with 89 leap days, in 100-nanosecond intervals.
constexpr std::int64_t kIntervalsFrom1601To1970 = 116'444'736'000'000'000;

}  // namespace

std::int32_t SecondsSince1970(std::uint64_t fileTime) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(WholeSecondsSince1970(fileTime)));
}

std::int64_t WholeSecondsSince1970(std::uint64_t fileTime) {
  // Signed, so that a time before 1970 truncates toward zero rather than wrapping.
  return (static_cast<std::int64_t>(fileTime) - kIntervalsFrom1601To1970) / kIntervalsPerSecond;
}

std::uint64_t FileTimeOf(std::int64_t seconds) {
  return static_cast<std::uint64_t>(seconds * kIntervalsPerSecond + kIntervalsFrom1601To1970);
}

std::int32_t LocalLastWriteSeconds(HANDLE file) {
  FILETIME written{};
  FILETIME local{};
  // A file that cannot tell its time is still worth mapping; its stamp is then 0.
  if (!::GetFileTime(file, nullptr, nullptr, &written) || !::FileTimeToLocalFileTime(&written, &local))
    return 0;
  return SecondsSince1970(std::uint64_t{local.dwHighDateTime} << 32 | local.dwLowDateTime);
}

}  // namespace platform
