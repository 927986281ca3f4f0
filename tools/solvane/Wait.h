// Waiting for an instant on the wall clock, across clock changes and
// suspend: the deadline is absolute, and every wake-up looks at the clock
// again instead of trusting a computed duration.
#ifndef SOLVANE_TOOLS_WAIT_H_
#define SOLVANE_TOOLS_WAIT_H_

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "TimeText.h"

namespace solvane::cli {

enum class WakeReason {
  deadline,      // the clock reached the deadline (possibly late, after a suspend)
  clockChanged,  // the clock was set, the machine resumed, or the sleep was interrupted
};

// The wall clock a wait sleeps on. The command's is SystemWaitClock; tests
// inject their own.
class WaitClock {
 public:
  virtual ~WaitClock() = default;
  virtual Instant now() = 0;
  // Sleeps until now() reaches `deadline`, or until the clock is set or the
  // machine resumes, whichever comes first.
  virtual WakeReason sleepUntil(Instant deadline) = 0;
};

// CLOCK_REALTIME: a timerfd armed with TFD_TIMER_ABSTIME and
// TFD_TIMER_CANCEL_ON_SET, so that a change of the clock (settimeofday,
// NTP stepping it, a resume from suspend) ends the sleep with ECANCELED.
// Where no timerfd can be made, an absolute clock_nanosleep of at most a
// minute at a time, which sees a change within that minute.
class SystemWaitClock final : public WaitClock {
 public:
  SystemWaitClock() noexcept;
  ~SystemWaitClock() override;
  SystemWaitClock(const SystemWaitClock&) = delete;
  SystemWaitClock& operator=(const SystemWaitClock&) = delete;
  Instant now() override;
  WakeReason sleepUntil(Instant deadline) override;

 private:
  int timer_ = -1;
};

// The instant to wait for when the clock reads `now`: strictly after it;
// nullopt when there is none (or when it cannot be told from `now`).
using Planner = std::function<std::optional<Instant>(Instant now)>;

struct WaitSettings {
  std::chrono::seconds grace{30};  // how late a wake-up may be and still count
  bool runMissed = false;          // a later wake-up counts too
};

// Whether a wake-up `late` after its instant counts under `grace`: the
// lateness in whole seconds, as --grace is given and the lateness printed,
// at most the grace. So a grace of 0 takes a wake-up the microseconds late
// every timer is, and one a second late is missed.
bool withinGrace(std::chrono::nanoseconds late, std::chrono::seconds grace) noexcept;

// The lateness to the millisecond, for messages: "0.004", "3600.000".
std::string lateText(std::chrono::nanoseconds late);

// "missed sunset at 2026-12-22T16:56:35+01:00: woke 31.204 s late, more
// than the grace of 30 s (--run-missed runs it anyway)", without the
// "solvane: " of a message.
std::string missedText(const std::string& name, const std::string& when,
                       std::chrono::nanoseconds late, std::chrono::seconds grace);

enum class WaitStatus { reached, missed, noInstant };

struct WaitResult {
  WaitStatus status;
  std::optional<Instant> deadline;  // the instant waited for, last planned
  Instant wokeAt;                   // the clock when the wait ended
  int plans = 0;                    // how many times the instant was planned
};

// Plans the instant from the clock, sleeps until it, and decides at every
// wake-up from what the clock then reads:
//  - at or past the deadline within `grace` (withinGrace): reached;
//  - past it by more (a suspend slept through it, the clock was set
//    forward past it): missed, or reached with `runMissed`;
//  - before it after a clock change: planned again from the new time, so
//    that a clock set back waits for the instant that is then next;
//  - before it otherwise: sleeps again.
// noInstant when a plan finds none.
WaitResult waitUntilPlanned(const Planner& planner, const WaitSettings& settings, WaitClock& clock);

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_WAIT_H_
