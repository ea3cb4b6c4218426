// The arithmetic that turns a FILETIME (100-nanosecond intervals since 1601) into the seconds
// since 1970 that file images and archive entries carry.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/win32/FileTimeSeconds.h"

namespace {

// One second in FILETIME units: 10,000,000 intervals of 100 nanoseconds.
constexpr std::uint64_t kSecond = 10'000'000;
constexpr std::uint64_t k1970 = 116'444'736'000'000'000;  // 1970-01-01 00:00:00 as a FILETIME

TEST(FileTimeSecondsTest, CountsWholeSecondsFrom1970TruncatingTowardZero) {
  struct Case {
    const char* what;
    std::uint64_t fileTime;
    std::int32_t seconds;
  };
  // The rows before 1970 pin the rounding: k1970 - 1 is -1 interval, which gives 0 where rounding
  // down would give -1, and -15,000,000 intervals give -1, not -2. Outside the signed 32-bit range
  // only the low 32 bits stay: 1601 is -11,644,473,600 seconds, and adding 3 * 4,294,967,296 gives
  // 1,240,428,288.
  const Case cases[] = {
      {"1970 itself", k1970, 0},
      {"one day later", k1970 + 86'400 * kSecond, 86'400},
      {"a fraction after a second", k1970 + 5 * kSecond + kSecond - 1, 5},
      {"a fraction before 1970", k1970 - 1, 0},
      {"one and a half seconds before 1970", k1970 - kSecond - kSecond / 2, -1},
      {"2001-09-09 01:46:40", k1970 + 1'000'000'000 * kSecond, 1'000'000'000},
      {"the last second that fits", k1970 + 2'147'483'647 * kSecond, 2'147'483'647},
      {"2038-01-19 03:14:08 keeps its low 32 bits", k1970 + 2'147'483'648 * kSecond, -2'147'483'647 - 1},
      {"2106-02-07 06:28:16 wraps to 0", k1970 + 4'294'967'296 * kSecond, 0},
      {"1601 itself: the low 32 bits of -11644473600", 0, 1'240'428'288},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::SecondsSince1970(c.fileTime), c.seconds);
  }
}

}  // namespace
