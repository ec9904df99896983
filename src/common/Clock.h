// The present time, behind one seam so tests can set it (the two-digit year
// window, the freshness of the parameter document), and the local date and
// time of any file time.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

namespace scan {

std::time_t Now();
int CurrentYear();  // in local time

// Tests replace the clock; an empty function restores the system's.
void SetClockForTests(std::function<std::time_t()> clock);

// Local broken-down time of t.
std::tm LocalTime(std::time_t t);

// A local date and time whose year holds that of any time_t: a file may
// carry a time far past the years std::tm can count, or before 1970.
struct LocalDateTime {
  int64_t year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};
LocalDateTime LocalDateTimeOf(std::time_t t);
// The same parts of a broken-down time.
LocalDateTime DateTimeOf(const std::tm& tm);

}  // namespace scan
