#include "common/Clock.h"

namespace scan {
namespace {
std::function<std::time_t()>& Override() {
  static std::function<std::time_t()> clock;
  return clock;
}

// The Gregorian calendar and its weekdays repeat every 400 years, and so do
// the rules of a time zone past its last recorded change.
constexpr int64_t kCycleSeconds = int64_t{146097} * 86400;
constexpr int64_t kCycleYears = 400;
// Years 1 to 9999 are left to the library as they are; a time outside is
// moved by whole cycles to the nearer end of that span.
constexpr int64_t kFirst = -62135596800;  // 0001-01-01 00:00:00 UTC
constexpr int64_t kEnd = 253402300800;    // 10000-01-01 00:00:00 UTC
}  // namespace

std::time_t Now() { return Override() ? Override()() : std::time(nullptr); }

std::tm LocalTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

LocalDateTime LocalDateTimeOf(std::time_t t) {
  const int64_t at = t;
  int64_t cycles = 0;
  if (at >= kEnd) {
    cycles = (at - kEnd) / kCycleSeconds + 1;
  } else if (at < kFirst) {
    cycles = -((kFirst - at - 1) / kCycleSeconds + 1);
  }
  LocalDateTime local =
      DateTimeOf(LocalTime(static_cast<std::time_t>(at - cycles * kCycleSeconds)));
  local.year += cycles * kCycleYears;
  return local;
}

LocalDateTime DateTimeOf(const std::tm& tm) {
  LocalDateTime t;
  t.year = int64_t{tm.tm_year} + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  return t;
}

int CurrentYear() { return LocalTime(Now()).tm_year + 1900; }

void SetClockForTests(std::function<std::time_t()> clock) { Override() = std::move(clock); }

}  // namespace scan
