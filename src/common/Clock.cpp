#include "common/Clock.h"

namespace scan {
namespace {
std::function<std::time_t()>& Override() {
  static std::function<std::time_t()> clock;
  return clock;
}
}  // namespace

std::time_t Now() { return Override() ? Override()() : std::time(nullptr); }

std::tm LocalTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

int CurrentYear() { return LocalTime(Now()).tm_year + 1900; }

void SetClockForTests(std::function<std::time_t()> clock) { Override() = std::move(clock); }

}  // namespace scan
