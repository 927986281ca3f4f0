#include "Wait.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace solvane::cli {

namespace {

timespec timespecOf(Instant instant) {
  using namespace std::chrono;
  const auto sinceEpoch = instant.time_since_epoch();
  const auto whole = floor<seconds>(sinceEpoch);
  timespec result{};
  result.tv_sec = static_cast<time_t>(whole.count());
  result.tv_nsec = static_cast<long>(duration_cast<nanoseconds>(sinceEpoch - whole).count());
  return result;
}

}  // namespace

SystemWaitClock::SystemWaitClock() noexcept : timer_(timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC)) {}

SystemWaitClock::~SystemWaitClock() {
  if (timer_ >= 0) close(timer_);
}

Instant SystemWaitClock::now() { return std::chrono::system_clock::now(); }

WakeReason SystemWaitClock::sleepUntil(Instant deadline) {
  if (timer_ >= 0) {
    itimerspec setting{};
    setting.it_value = timespecOf(deadline);
    // A deadline at or before the epoch would disarm the timer.
    if (setting.it_value.tv_sec <= 0) setting.it_value = {0, 1};
    if (timerfd_settime(timer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &setting, nullptr) ==
        0) {
      std::uint64_t expirations = 0;
      const ssize_t got = read(timer_, &expirations, sizeof expirations);
      if (got == static_cast<ssize_t>(sizeof expirations)) return WakeReason::deadline;
      // ECANCELED: the clock was set; EINTR: a signal that did not end the
      // process (SIGCONT after SIGSTOP). Either way: look at the clock again.
      return WakeReason::clockChanged;
    }
  }
  // An absolute sleep on the wall clock ends when the clock reaches the
  // deadline, also after a change; waking every minute notices a clock set
  // back far enough to re-plan.
  const Instant inAMinute = now() + std::chrono::minutes(1);
  const bool capped = inAMinute < deadline;
  const timespec until = timespecOf(capped ? inAMinute : deadline);
  const int result = clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, nullptr);
  return capped || result != 0 ? WakeReason::clockChanged : WakeReason::deadline;
}

bool withinGrace(std::chrono::nanoseconds late, std::chrono::seconds grace) noexcept {
  return std::chrono::floor<std::chrono::seconds>(late) <= grace;
}

std::string lateText(std::chrono::nanoseconds late) {
  const long long milliseconds = std::chrono::floor<std::chrono::milliseconds>(late).count();
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld", milliseconds / 1000, milliseconds % 1000);
  return text;
}

std::string missedText(const std::string& name, const std::string& when,
                       std::chrono::nanoseconds late, std::chrono::seconds grace) {
  return "missed " + name + " at " + when + ": woke " + lateText(late) +
         " s late, more than the grace of " + std::to_string(grace.count()) +
         " s (--run-missed runs it anyway)";
}

WaitResult waitUntilPlanned(const Planner& planner, const WaitSettings& settings,
                            WaitClock& clock) {
  WaitResult result{WaitStatus::noInstant, std::nullopt, clock.now(), 0};
  result.deadline = planner(result.wokeAt);
  ++result.plans;
  while (result.deadline) {
    const WakeReason reason = clock.sleepUntil(*result.deadline);
    result.wokeAt = clock.now();
    if (result.wokeAt >= *result.deadline) {
      const bool inTime = withinGrace(result.wokeAt - *result.deadline, settings.grace);
      result.status = inTime || settings.runMissed ? WaitStatus::reached : WaitStatus::missed;
      return result;
    }
    if (reason == WakeReason::clockChanged) {
      result.deadline = planner(result.wokeAt);
      ++result.plans;
    }
  }
  result.status = WaitStatus::noInstant;
  return result;
}

}  // namespace solvane::cli
