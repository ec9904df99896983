// The present time, behind one seam so tests can set it (the two-digit year
// window, the freshness of the parameter document).
#pragma once

#include <ctime>
#include <functional>

namespace scan {

std::time_t Now();
int CurrentYear();  // in local time

// Tests replace the clock; an empty function restores the system's.
void SetClockForTests(std::function<std::time_t()> clock);

// Local broken-down time of t.
std::tm LocalTime(std::time_t t);

}  // namespace scan
