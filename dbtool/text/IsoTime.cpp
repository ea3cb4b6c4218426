/*
 * Splits a count of seconds into a calendar date and a time of day and prints both with leading
 * zeros.
 */
#include "dbtool/text/IsoTime.h"

#include <chrono>
#include <cstdio>

std::string IsoTime(std::int64_t seconds) {
  const std::chrono::sys_seconds time{std::chrono::seconds(seconds)};
  // floor rounds down below zero too, so -1 gives 1969-12-31 and 23:59:59 instead of a negative
  // time.
  const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::year_month_day date(day);
  const std::chrono::hh_mm_ss clock(time - day);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}
