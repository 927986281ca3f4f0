// The solvane command's internals in-process: the wait's re-planning and
// run's loop driven by an injected clock (run's hooks real processes), and
// the parsers of what users type.
#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <solvane/NSTimeZone.h>
#include <solvane/Sun.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Command.h"
#include "Events.h"
#include "Hooks.h"
#include "LightDark.h"
#include "Number.h"
#include "Output.h"
#include "Place.h"
#include "TimeText.h"
#include "Wait.h"

namespace solvane::cli {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

constexpr Instant kStart = Instant(seconds(1'798'000'000));  // 2026-12-23T04:26:40Z

// The user's own config file has no say in the command run here.
[[maybe_unused]] const bool kNoConfigFile = ::setenv("SOLVANE_CONFIG", "", 1) == 0;

// A wall clock that the test moves: each sleep runs the next step of a
// script, which sets the clock and says why the sleep ended.
class ScriptedClock final : public WaitClock {
 public:
  using Step = std::function<WakeReason(Instant& now, Instant deadline)>;
  explicit ScriptedClock(std::vector<Step> steps) : steps_(steps.begin(), steps.end()) {}
  Instant now() override { return now_; }
  WakeReason sleepUntil(Instant deadline) override {
    deadlines.push_back(deadline);
    if (steps_.empty()) {
      ADD_FAILURE() << "slept more often than scripted";
      now_ = deadline;
      return WakeReason::deadline;
    }
    const Step step = steps_.front();
    steps_.pop_front();
    return step(now_, deadline);
  }
  std::vector<Instant> deadlines;

 private:
  Instant now_ = kStart;
  std::deque<Step> steps_;
};

// The sleep ends at the deadline, `late` after it (a suspend slept through).
ScriptedClock::Step wakeLate(seconds late) {
  return [late](Instant& now, Instant deadline) {
    now = deadline + late;
    return WakeReason::deadline;
  };
}
// The clock is set to `to` during the sleep (timerfd: ECANCELED).
ScriptedClock::Step clockSetTo(Instant to) {
  return [to](Instant& now, Instant) {
    now = to;
    return WakeReason::clockChanged;
  };
}

// Events every day at the same hour, the first strictly after `now`.
Planner dailyAt(Instant first) {
  return [first](Instant now) -> std::optional<Instant> {
    Instant event = first - std::chrono::days(10);
    while (event <= now) event += std::chrono::days(1);
    return event;
  };
}

TEST(WaitReplanning, ReachesTheDeadlineOnTheWallClock) {
  const Instant event = kStart + hours(5);
  ScriptedClock clock({wakeLate(seconds(0))});
  const WaitResult result = waitUntilPlanned(dailyAt(event), {}, clock);
  EXPECT_EQ(result.status, WaitStatus::reached);
  EXPECT_EQ(result.deadline, event);
  EXPECT_EQ(clock.deadlines, std::vector<Instant>{event});
  EXPECT_EQ(result.plans, 1);
}

TEST(WaitReplanning, ClockSetBackKeepsWaitingForTheSameInstant) {
  const Instant event = kStart + hours(5);
  // Set back two hours: the event is further off, the deadline the same.
  ScriptedClock clock({clockSetTo(kStart + hours(1) - hours(2)), wakeLate(seconds(0))});
  const WaitResult result = waitUntilPlanned(dailyAt(event), {}, clock);
  EXPECT_EQ(result.status, WaitStatus::reached);
  EXPECT_EQ(clock.deadlines, (std::vector<Instant>{event, event}));
  EXPECT_EQ(result.plans, 2);
}

TEST(WaitReplanning, ClockSetBackPastAnEarlierEventWaitsForThatOne) {
  const Instant event = kStart + hours(5);
  // Back by two days: the next event by the corrected clock is two days earlier.
  ScriptedClock clock({clockSetTo(kStart - std::chrono::days(2)), wakeLate(seconds(0))});
  const WaitResult result = waitUntilPlanned(dailyAt(event), {}, clock);
  EXPECT_EQ(result.status, WaitStatus::reached);
  EXPECT_EQ(clock.deadlines, (std::vector<Instant>{event, event - std::chrono::days(2)}));
}

TEST(WaitReplanning, ClockSetForwardBeforeTheDeadlineSleepsOn) {
  const Instant event = kStart + hours(5);
  ScriptedClock clock({clockSetTo(kStart + hours(4)), wakeLate(seconds(0))});
  const WaitResult result = waitUntilPlanned(dailyAt(event), {}, clock);
  EXPECT_EQ(result.status, WaitStatus::reached);
  EXPECT_EQ(result.wokeAt, event);
  EXPECT_EQ(clock.deadlines, (std::vector<Instant>{event, event}));
}

// A clock set forward past the deadline and a suspend that sleeps through
// it look alike at the wake-up: how late it is decides.
TEST(WaitReplanning, LateWakeUpsAgainstTheGrace) {
  const Instant event = kStart + hours(5);
  struct Case {
    const char* what;
    ScriptedClock::Step step;
    WaitSettings settings;
    WaitStatus expected;
  };
  const Case cases[] = {
      {"suspend ends within the grace", wakeLate(seconds(30)), {}, WaitStatus::reached},
      {"suspend ends past the grace", wakeLate(seconds(31)), {}, WaitStatus::missed},
      {"suspend for hours", wakeLate(hours(3)), {}, WaitStatus::missed},
      {"suspend for hours, run missed",
       wakeLate(hours(3)),
       {seconds(30), true},
       WaitStatus::reached},
      {"grace of zero, on time", wakeLate(seconds(0)), {seconds(0), false}, WaitStatus::reached},
      // Every timer wakes some microseconds late: the grace counts whole
      // seconds, as it is given and as the lateness is printed.
      {"grace of zero, a timer's microseconds late",
       [](Instant& now, Instant deadline) {
         now = deadline + std::chrono::microseconds(80);
         return WakeReason::deadline;
       },
       {seconds(0), false},
       WaitStatus::reached},
      {"within the last second of the grace",
       [](Instant& now, Instant deadline) {
         now = deadline + seconds(30) + std::chrono::milliseconds(900);
         return WakeReason::deadline;
       },
       {},
       WaitStatus::reached},
      {"grace of zero, a second late",
       wakeLate(seconds(1)),
       {seconds(0), false},
       WaitStatus::missed},
      {"longer grace", wakeLate(minutes(10)), {minutes(15), false}, WaitStatus::reached},
      {"clock set forward within the grace",
       clockSetTo(event + seconds(10)),
       {},
       WaitStatus::reached},
      {"clock set forward past the grace", clockSetTo(event + hours(1)), {}, WaitStatus::missed},
      {"clock set forward a day, run missed",
       clockSetTo(event + hours(24)),
       {seconds(30), true},
       WaitStatus::reached},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedClock clock({c.step});
    const WaitResult result = waitUntilPlanned(dailyAt(event), c.settings, clock);
    EXPECT_EQ(result.status, c.expected);
    // The instant missed is the one planned, not the next day's.
    EXPECT_EQ(result.deadline, event);
  }
}

TEST(WaitReplanning, NoInstantToWaitFor) {
  ScriptedClock never({});
  const Planner none = [](Instant) -> std::optional<Instant> { return std::nullopt; };
  EXPECT_EQ(waitUntilPlanned(none, {}, never).status, WaitStatus::noInstant);
  EXPECT_TRUE(never.deadlines.empty());

  // The clock set so far back that the event's search finds none.
  const Instant event = kStart + hours(5);
  const Planner onlyAfterStart = [event](Instant now) -> std::optional<Instant> {
    if (now < kStart - hours(24)) return std::nullopt;
    return event;
  };
  ScriptedClock setBack({clockSetTo(kStart - hours(48))});
  EXPECT_EQ(waitUntilPlanned(onlyAfterStart, {}, setBack).status, WaitStatus::noInstant);
}

TEST(WaitReplanning, TheSystemClockEndsAtAnAbsoluteDeadline) {
  SystemWaitClock clock;
  const Instant deadline = clock.now() + std::chrono::milliseconds(50);
  // A deadline a moment ahead: the sleep returns at it, not before.
  while (clock.sleepUntil(deadline) != WakeReason::deadline) {
  }
  EXPECT_GE(clock.now(), deadline);
  // A deadline already past returns at once.
  EXPECT_EQ(clock.sleepUntil(deadline - hours(1)), WakeReason::deadline);
}

// solvane run's loop with the Paris sunsets from kStart on and a hook that
// appends its environment's event to a file: what the hook saw, one line an
// occurrence, and what was told on stderr.
class RunLoop : public ::testing::Test {
 protected:
  struct Outcome {
    std::vector<std::string> hookLines;
    std::string messages;
    RunLoopResult result;
  };

  Outcome run(std::vector<ScriptedClock::Step> steps, WaitSettings wait, long long count,
              const std::string& script =
                  "printf '%s %s %s %s\\n' \"$SOLVANE_EVENT\" \"$SOLVANE_TIME\" "
                  "\"$SOLVANE_EVENT_TIME\" \"$SOLVANE_LATE_SECONDS\" >> \"$0\"") {
    // A file of this test's own: ctest runs the tests side by side.
    const std::string file = ::testing::TempDir() + "run_loop_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                             std::to_string(getpid()) + ".txt";
    std::remove(file.c_str());
    const EventSchedule schedule{*findEvent("sunset"), seconds(0), std::nullopt, std::nullopt};
    std::FILE* err = std::tmpfile();
    const OccurrencePlanner planner = [&](Instant after) {
      return nextOccurrence(schedule, kParis, *zone_, after);
    };
    ScriptedClock clock(std::move(steps));
    Outcome outcome;
    outcome.result = runAtEveryOccurrence(
        planner, {wait, count}, clock,
        hookHandler({"/bin/sh", "-c", script, file}, schedule, *zone_, wait, stdout, err));
    std::rewind(err);
    for (int c = std::fgetc(err); c != EOF; c = std::fgetc(err)) outcome.messages += char(c);
    std::fclose(err);
    std::ifstream lines(file);
    for (std::string line; std::getline(lines, line);) outcome.hookLines.push_back(line);
    std::remove(file.c_str());
    return outcome;
  }

  // The sunset of a local day of Paris, from the sun API's day.
  Instant sunset(std::chrono::year_month_day date) const {
    return *sunDay(kParis, date, *zone_).sunrise.setting;
  }
  std::string text(Instant instant) const { return rfc3339Text(instant, *zone_); }

  static constexpr CLLocationCoordinate2D kParis{48.866667, 2.333333};
  std::shared_ptr<const NSTimeZone> zone_ = NSTimeZone::timeZoneWithName("Europe/Paris");
};

TEST_F(RunLoop, RunsTheHookAtEachOccurrenceWithTheEventInItsEnvironment) {
  using std::chrono::December;
  const Instant first = sunset(std::chrono::year(2026) / December / 23),
                second = sunset(std::chrono::year(2026) / December / 24);
  const Outcome outcome = run({wakeLate(seconds(0)), wakeLate(seconds(2))}, {}, 2);
  EXPECT_EQ(outcome.hookLines,
            (std::vector<std::string>{"sunset " + text(first) + " " + text(first) + " 0",
                                      "sunset " + text(second) + " " + text(second) + " 2"}));
  EXPECT_EQ(outcome.messages, "");
  EXPECT_EQ(outcome.result.handled, 2);
  EXPECT_FALSE(outcome.result.exhausted);
}

TEST_F(RunLoop, AFailingHookIsToldAndTheLoopGoesOn) {
  const Outcome outcome = run({wakeLate(seconds(0)), wakeLate(seconds(0))}, {}, 2, "exit 3");
  using std::chrono::December;
  EXPECT_EQ(outcome.messages, "solvane: the command for sunset at " +
                                  text(sunset(std::chrono::year(2026) / December / 23)) +
                                  " exited 3\n"
                                  "solvane: the command for sunset at " +
                                  text(sunset(std::chrono::year(2026) / December / 24)) +
                                  " exited 3\n");
  EXPECT_EQ(outcome.result.handled, 2);
  EXPECT_EQ(outcome.result.failed, 2);
}

TEST_F(RunLoop, GraceAndRunMissedHoldForEachOccurrence) {
  using std::chrono::December;
  const Instant first = sunset(std::chrono::year(2026) / December / 23),
                second = sunset(std::chrono::year(2026) / December / 24);
  // A suspend slept through the first by an hour: told, not run; the
  // second on time runs.
  const Outcome missed = run({wakeLate(hours(1)), wakeLate(seconds(0))}, {}, 2);
  EXPECT_EQ(missed.hookLines,
            std::vector<std::string>{"sunset " + text(second) + " " + text(second) + " 0"});
  EXPECT_EQ(missed.messages, "solvane: missed sunset at " + text(first) +
                                 ": woke 3600.000 s late, more than the grace of 30 s "
                                 "(--run-missed runs it anyway)\n");
  // With --run-missed both run, the late one told how late.
  const Outcome ranAnyway = run({wakeLate(hours(1)), wakeLate(seconds(0))}, {seconds(30), true}, 2);
  EXPECT_EQ(ranAnyway.hookLines,
            (std::vector<std::string>{"sunset " + text(first) + " " + text(first) + " 3600",
                                      "sunset " + text(second) + " " + text(second) + " 0"}));
  EXPECT_EQ(ranAnyway.messages, "");
}

// A suspend (or a hook that ran long) across several occurrences: each is
// told as missed, in order, or run with --run-missed; none is lost.
TEST_F(RunLoop, EveryOccurrenceThatPassedIsToldOrRunInOrder) {
  using std::chrono::December;
  std::vector<Instant> sunsets;
  for (unsigned day = 23; day <= 26; ++day) {
    sunsets.push_back(sunset(std::chrono::year(2026) / December / std::chrono::day(day)));
  }
  // Woken an hour after the fourth: the three others' deadlines are past,
  // and a sleep until a past deadline ends at once.
  const Instant woke = sunsets.back() + hours(1);
  const auto past = [](Instant&, Instant) { return WakeReason::deadline; };
  const std::vector<ScriptedClock::Step> steps{clockSetTo(woke), past, past, past};

  const Outcome missed = run(steps, {}, 4);
  std::string told;
  for (const Instant sunset : sunsets) {
    told += "solvane: missed sunset at " + text(sunset) + ": woke " + lateText(woke - sunset) +
            " s late, more than the grace of 30 s (--run-missed runs it anyway)\n";
  }
  EXPECT_EQ(missed.messages, told);
  EXPECT_TRUE(missed.hookLines.empty());
  EXPECT_EQ(missed.result.missed, 4);

  const Outcome ranAnyway = run(steps, {seconds(30), true}, 4);
  std::vector<std::string> ran;
  for (const Instant sunset : sunsets) {
    ran.push_back("sunset " + text(sunset) + " " + text(sunset) + " " +
                  std::to_string(std::chrono::floor<seconds>(woke - sunset).count()));
  }
  EXPECT_EQ(ranAnyway.hookLines, ran);
  EXPECT_EQ(ranAnyway.messages, "");
  EXPECT_EQ(ranAnyway.result.missed, 0);
}

TEST_F(RunLoop, AClockSetBackNeverRunsAnOccurrenceTwice) {
  using std::chrono::December;
  const Instant first = sunset(std::chrono::year(2026) / December / 23),
                second = sunset(std::chrono::year(2026) / December / 24);
  const Outcome outcome =
      run({wakeLate(seconds(0)), clockSetTo(first - hours(3)), wakeLate(seconds(0))}, {}, 2);
  EXPECT_EQ(outcome.hookLines,
            (std::vector<std::string>{"sunset " + text(first) + " " + text(first) + " 0",
                                      "sunset " + text(second) + " " + text(second) + " 0"}));
}

// The light and dark states at places and instants, against the sun API's
// own crossings: the state is the one whose event came last, since the
// change that began it, until the one that ends it.
TEST(LightDark, TheStateSinceAndUntilAreTheSunsCrossings) {
  const auto paris = NSTimeZone::timeZoneWithName("Europe/Paris");
  const auto oslo = NSTimeZone::timeZoneWithName("Europe/Oslo");
  const CLLocationCoordinate2D kParis{48.866667, 2.333333}, kLongyearbyen{78.0, 16.0},
      kTrondheim{63.43, 10.39};
  ParsedOptions defaults, civil, sunriseToCivilDusk, above10, unreachable;
  civil.add("--light", "civil-dawn");
  civil.add("--dark", "civil-dusk");
  sunriseToCivilDusk.add("--dark", "civil-dusk");
  above10.add("--elevation", "10");
  unreachable.add("--elevation", "80");
  const auto crossing = [](CLLocationCoordinate2D place, Instant from, double elevation,
                           SunDirection direction, bool forward) -> std::optional<Instant> {
    const auto found = forward ? nextSunCrossing(place, from, elevation, direction)
                               : previousSunCrossing(place, from, elevation, direction);
    if (!found) return std::nullopt;
    return found->when;
  };
  const Instant noon = Instant(seconds(1'797'937'200));     // 2026-12-22T12:00:00+01:00
  const Instant evening = Instant(seconds(1'797'958'800));  // 2026-12-22T18:00:00+01:00
  const Instant june = Instant(seconds(1'781'344'800));     // 2026-06-13T12:00:00+02:00
  constexpr auto up = SunDirection::rising, down = SunDirection::setting;
  const double kRise = kSunriseElevation;
  struct Case {
    const char* what;
    const ParsedOptions& options;
    CLLocationCoordinate2D place;
    const NSTimeZone& zone;
    Instant when;
    LightState state;
    std::optional<Instant> since, until;
  };
  // Trondheim in June: the sun sets, but never 6 degrees down, so light
  // lasts from the sunrise after the last civil dusk of May, through the
  // sunrises of every day since.
  const std::optional<Instant> lastCivilDusk =
      crossing(kTrondheim, june, kCivilTwilightElevation, down, false);
  const Case cases[] = {
      {"noon", defaults, kParis, *paris, noon, LightState::light,
       crossing(kParis, noon, kRise, up, false), crossing(kParis, noon, kRise, down, true)},
      {"evening", defaults, kParis, *paris, evening, LightState::dark,
       crossing(kParis, evening, kRise, down, false), crossing(kParis, evening, kRise, up, true)},
      {"civil twilight is light by civil dawn and dusk", civil, kParis, *paris,
       *crossing(kParis, noon, kRise, down, true) + minutes(10), LightState::light,
       crossing(kParis, noon, kCivilTwilightElevation, up, false),
       crossing(kParis, noon, kCivilTwilightElevation, down, true)},
      {"polar night", defaults, kLongyearbyen, *oslo, noon, LightState::dark,
       crossing(kLongyearbyen, noon, kRise, down, false),
       crossing(kLongyearbyen, noon, kRise, up, true)},
      {"a state's event again changes nothing", sunriseToCivilDusk, kTrondheim, *oslo, june,
       LightState::light, crossing(kTrondheim, *lastCivilDusk, kRise, up, true),
       crossing(kTrondheim, june, kCivilTwilightElevation, down, true)},
      {"above an elevation", above10, kParis, *paris, noon, LightState::light,
       crossing(kParis, noon, 10, up, false), crossing(kParis, noon, 10, down, true)},
      {"an elevation never reached", unreachable, kParis, *paris, june, LightState::dark,
       std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<StateSpan> span =
        stateAt(stateRuleFromOptions(c.options), c.place, c.zone, c.when);
    ASSERT_TRUE(span);
    EXPECT_EQ(span->state, c.state);
    // To the millisecond: two searches of one crossing from different
    // instants agree to some microseconds.
    for (const auto& [got, expected] : {std::pair{span->since, c.since}, {span->until, c.until}}) {
      ASSERT_EQ(got.has_value(), expected.has_value());
      if (got) {
        EXPECT_LT(std::chrono::abs(*got - *expected), std::chrono::milliseconds(1));
      }
    }
  }
  // Light from the first sunrise after that dusk: weeks before, not today's.
  EXPECT_LT(*stateAt(stateRuleFromOptions(sunriseToCivilDusk), kTrondheim, *oslo, june)->since,
            june - std::chrono::days(7));
}

// solvane watch's loop with the light and dark of Paris from kStart on
// (dark: 2026-12-23T05:26:40+01:00): which states are handed over, when,
// and with what span.
class WatchLoop : public ::testing::Test {
 protected:
  struct Handed {
    LightState state;
    std::optional<Instant> since;
    Instant at;
  };

  std::vector<Handed> watch(std::vector<ScriptedClock::Step> steps, long long count,
                            WatchResult* result = nullptr) {
    const StateRule rule = stateRuleFromOptions(ParsedOptions());
    ScriptedClock clock(std::move(steps));
    std::vector<Handed> handed;
    const WatchResult watched =
        watchStates([&](Instant when) { return stateAt(rule, kParis, *zone_, when); }, count, clock,
                    [&](const StateSpan& span, Instant now) {
                      handed.push_back({span.state, span.since, now});
                      return span.state == LightState::light;  // the dark hooks fail
                    });
    if (result) *result = watched;
    return handed;
  }
  Instant sunset(unsigned day) const {
    return *sunDay(kParis, std::chrono::year(2026) / std::chrono::December / std::chrono::day(day),
                   *zone_)
                .sunrise.setting;
  }
  Instant sunrise(unsigned day) const {
    return *sunDay(kParis, std::chrono::year(2026) / std::chrono::December / std::chrono::day(day),
                   *zone_)
                .sunrise.rising;
  }
  static void expectNear(std::optional<Instant> got, Instant expected) {
    ASSERT_TRUE(got);
    EXPECT_LT(std::chrono::abs(*got - expected), std::chrono::milliseconds(1));
  }

  static constexpr CLLocationCoordinate2D kParis{48.866667, 2.333333};
  std::shared_ptr<const NSTimeZone> zone_ = NSTimeZone::timeZoneWithName("Europe/Paris");
};

TEST_F(WatchLoop, TheStateAtStartAtOnceThenEachChangeAtItsInstant) {
  WatchResult result;
  const std::vector<Handed> handed = watch({wakeLate(seconds(0))}, 2, &result);
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[0].state, LightState::dark);
  EXPECT_EQ(handed[0].at, kStart);
  expectNear(handed[0].since, sunset(22));
  EXPECT_EQ(handed[1].state, LightState::light);
  expectNear(handed[1].since, sunrise(23));
  EXPECT_LT(std::chrono::abs(handed[1].at - sunrise(23)), std::chrono::milliseconds(1));
  EXPECT_EQ(result.runs, 2);
  EXPECT_EQ(result.failedRuns, 1);
}

TEST_F(WatchLoop, AWakeUpFindsAMissedChangeAndNeverRunsAStateTwice) {
  // A suspend from the night into the next day: light found on waking.
  const std::vector<Handed> late = watch({wakeLate(hours(26))}, 2);
  ASSERT_EQ(late.size(), 2u);
  EXPECT_EQ(late[1].state, LightState::light);
  expectNear(late[1].since, sunrise(24));
  // A suspend from the night through the day into the next night: dark
  // again, nothing run, until the next sunrise.
  const std::vector<Handed> overnight = watch({wakeLate(hours(12)), wakeLate(seconds(0))}, 2);
  ASSERT_EQ(overnight.size(), 2u);
  EXPECT_EQ(overnight[1].state, LightState::light);
  expectNear(overnight[1].since, sunrise(24));
  // The clock set back from the day into the night before: dark again.
  const std::vector<Handed> setBack =
      watch({wakeLate(seconds(0)), clockSetTo(sunrise(23) - hours(3))}, 3);
  ASSERT_EQ(setBack.size(), 3u);
  EXPECT_EQ(setBack[2].state, LightState::dark);
  EXPECT_EQ(setBack[2].at, sunrise(23) - hours(3));
}

TEST(RunHook, TellsWhyAHookDidNotSucceed) {
  const std::pair<std::vector<std::string>, std::optional<std::string>> cases[] = {
      {{"/bin/sh", "-c", "exit 0"}, std::nullopt},
      {{"/bin/sh", "-c", "exit 7"}, "exited 7"},
      {{"/bin/sh", "-c", "kill -9 $$"}, "was killed by signal 9"},
      {{"/nonexistent/hook"}, "could not be started: No such file or directory"},
      // Its own process group, and standard input that ends at once.
      {{"/bin/sh", "-c", "[ \"$(cut -d' ' -f5 /proc/$$/stat)\" = $$ ] && ! read line"},
       std::nullopt},
  };
  for (const auto& [arguments, outcome] : cases) {
    EXPECT_EQ(runHook(arguments, {}), outcome) << arguments.back();
  }
  // A script without "#!" the system will not execute is run by /bin/sh,
  // as execvp would.
  const std::string script =
      ::testing::TempDir() + "no_interpreter_line_" + std::to_string(getpid()) + ".sh";
  {
    std::ofstream file(script);
    file << "test \"$1\" = argument && exit 5\n";
  }
  chmod(script.c_str(), 0755);
  EXPECT_EQ(runHook(std::vector<std::string>{script, "argument"}, {}), "exited 5");
  std::remove(script.c_str());
  EXPECT_TRUE(findProgram("sh"));
  EXPECT_FALSE(findProgram("/nonexistent/hook"));
  EXPECT_FALSE(findProgram("/etc/passwd"));  // a file, not executable
  EXPECT_FALSE(findProgram("/bin"));         // a folder
  EXPECT_FALSE(findProgram(""));
}

TEST(TimeText, Instants) {
  const Instant noonUtc = Instant(seconds(1'766'404'800));  // 2025-12-22T12:00:00Z
  const struct {
    const char* text;
    std::optional<Instant> expected;
  } cases[] = {
      {"2025-12-22T12:00:00Z", noonUtc},
      {"2025-12-22t12:00:00z", noonUtc},
      {"2025-12-22 21:00:00+09:00", noonUtc},
      {"2025-12-22T07:00:00-05:00", noonUtc},
      {"2025-12-22T12:00:00.250Z", noonUtc + std::chrono::milliseconds(250)},
      {"@1766404800", noonUtc},
      {"@-1", Instant(seconds(-1))},
      {"2025-12-22T12:00:00", std::nullopt},   // no offset
      {"2025-12-22T12:00Z", std::nullopt},     // no seconds
      {"2025-02-30T12:00:00Z", std::nullopt},  // no such day
      {"2025-12-22T24:00:00Z", std::nullopt},
      {"2025-12-22T12:00:00+24:00", std::nullopt},
      {"2025-12-22T12:00:00+0900", std::nullopt},  // RFC 3339 offsets have a colon
      {"2025-12-22T12:00:00.Z", std::nullopt},
      {"@", std::nullopt},
      {"@12x", std::nullopt},
      {"tomorrow", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseInstant(c.text), c.expected) << c.text;
  }
}

// The supported range is checked on the text's own seconds, before a
// conversion to nanoseconds could wrap a year beyond 2262 into another.
TEST(TimeText, InstantsOutsideTheSupportedRange) {
  const struct {
    const char* text;
    TextProblem problem;
  } cases[] = {
      {"1800-01-01T00:00:00Z", TextProblem::none},
      {"2200-12-31T23:59:59.999Z", TextProblem::none},
      {"1800-01-01T00:59:59+01:00", TextProblem::unsupported},  // 1799 in UTC
      {"1799-12-31T23:59:59Z", TextProblem::unsupported},
      {"2201-01-01T00:00:00Z", TextProblem::unsupported},
      {"2200-12-31T23:30:00-01:00", TextProblem::unsupported},  // 2201 in UTC
      {"1000-06-01T00:00:00Z", TextProblem::unsupported},
      {"2500-01-01T00:00:00Z", TextProblem::unsupported},
      {"9999-12-31T23:59:59Z", TextProblem::unsupported},
      {"0000-01-01T00:00:00Z", TextProblem::unsupported},
      {"@-5364662400", TextProblem::none},
      {"@-5364662401", TextProblem::unsupported},
      {"@7289654399", TextProblem::none},
      {"@7289654400", TextProblem::unsupported},
      {"@-9223372036854775808", TextProblem::unsupported},
      {"@9223372036854775807", TextProblem::unsupported},
      {"@99999999999999999999", TextProblem::unsupported},
      {"@1e3", TextProblem::malformed},
      {"10000-01-01T00:00:00Z", TextProblem::malformed},
  };
  for (const auto& c : cases) {
    TextProblem problem = TextProblem::malformed;
    const auto parsed = parseInstant(c.text, &problem);
    EXPECT_EQ(problem, c.problem) << c.text;
    EXPECT_EQ(parsed.has_value(), c.problem == TextProblem::none) << c.text;
  }
}

TEST(TimeText, OffsetsDurationsAndTimesOfDay) {
  EXPECT_EQ(parseOffset("01:30"), seconds(5400));
  EXPECT_EQ(parseOffset("+01:30"), seconds(5400));
  EXPECT_EQ(parseOffset("-00:10:05"), seconds(-605));
  EXPECT_EQ(parseOffset("24:00"), seconds(86400));
  // Every duration option takes both forms, with units.
  EXPECT_EQ(parseOffset("1h"), seconds(3600));
  EXPECT_EQ(parseOffset("-30m"), seconds(-1800));
  EXPECT_EQ(parseOffset("+90s"), seconds(90));
  EXPECT_EQ(parseOffset("90"), seconds(90));
  EXPECT_EQ(parseOffset("24h"), seconds(86400));
  for (const char* bad : {"", "1:30", "01:60", "01:30:60", "24:01", "+-01:00", "01:30:", "25h",
                          "1d", "h", "-", "1h30m"}) {
    EXPECT_EQ(parseOffset(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(parseGrace("30"), seconds(30));
  EXPECT_EQ(parseGrace("30s"), seconds(30));
  EXPECT_EQ(parseGrace("5m"), seconds(300));
  EXPECT_EQ(parseGrace("2h"), seconds(7200));
  EXPECT_EQ(parseGrace("0"), seconds(0));
  EXPECT_EQ(parseGrace("00:05"), seconds(300));
  EXPECT_EQ(parseGrace("01:00:30"), seconds(3630));
  for (const char* bad :
       {"", "s", "-5", "+5", "-00:05", "5 m", "1.5h", "5d", "9999999999h", "9999999999999999999"}) {
    EXPECT_EQ(parseGrace(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(parseTimeOfDay("07:00"), minutes(420));
  EXPECT_EQ(parseTimeOfDay("23:59"), minutes(1439));
  for (const char* bad : {"24:00", "7:00", "07:60", "0700"}) {
    EXPECT_EQ(parseTimeOfDay(bad), std::nullopt) << bad;
  }
}

// Local times on change days (Europe/Paris, 2026: 29 March and 25 October).
TEST(TimeText, LocalTimesAcrossChanges) {
  const auto paris = NSTimeZone::timeZoneWithName("Europe/Paris");
  ASSERT_TRUE(paris);
  using std::chrono::March;
  using std::chrono::October;
  const auto at = [&](std::chrono::month month, int day, int hour, int minute) {
    return rfc3339Text(instantOfLocalTime(std::chrono::year(2026) / month / day,
                                          hours(hour) + minutes(minute), *paris),
                       *paris);
  };
  EXPECT_EQ(at(March, 29, 1, 30), "2026-03-29T01:30:00+01:00");
  EXPECT_EQ(at(March, 29, 3, 30), "2026-03-29T03:30:00+02:00");
  // 02:30 does not exist that day: the offset before the change, 01:30 UTC.
  EXPECT_EQ(at(March, 29, 2, 30), "2026-03-29T03:30:00+02:00");
  // 02:30 happens twice: the first.
  EXPECT_EQ(at(October, 25, 2, 30), "2026-10-25T02:30:00+02:00");
  EXPECT_EQ(at(October, 25, 3, 30), "2026-10-25T03:30:00+01:00");
}

// Input quoted in a message: nothing a terminal acts on reaches it raw.
TEST(Messages, InputIsEscapedWhereItIsNotPrintable) {
  const struct {
    std::string_view input, quoted;
  } cases[] = {
      {"Europe/Paris", "\"Europe/Paris\""},
      {"\x1b[31mred", "\"\\x1b[31mred\""},
      {"a\tb\nc\rd", "\"a\\tb\\nc\\rd\""},
      {std::string_view("a\0b", 3), "\"a\\x00b\""},
      {"\x7f", "\"\\x7f\""},
      {"say \"hi\" \\", "\"say \\\"hi\\\" \\\\\""},
      {"caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x8c\x85",
       "\"caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x8c\x85\""},
      {"\xc2\x9b", "\"\\xc2\\x9b\""},           // C1 control (CSI)
      {"caf\xe9", "\"caf\\xe9\""},              // Latin-1, not UTF-8
      {"\xc0\xaf", "\"\\xc0\\xaf\""},           // overlong
      {"\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},  // a surrogate
      {"\xe2\x86", "\"\\xe2\\x86\""},           // cut short
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quotedInput(c.input), c.quoted) << c.input;
  }
  // Escapes already made are left as they are.
  EXPECT_EQ(printableText("--zone: \"\\x1b\""), "--zone: \"\\x1b\"");
}

// The whole command in-process, with the clock it is given.
struct CommandRun {
  int status;
  std::string out, err;
};

CommandRun runWith(std::vector<std::string_view> arguments, Instant now) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = runCommand(
      arguments, [now] { return now; }, out, err);
  auto read = [](std::FILE* file) {
    std::string text;
    std::rewind(file);
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += char(c);
    std::fclose(file);
    return text;
  };
  return {status, read(out), read(err)};
}

// A clock outside the supported span (set far wrong, or a test's) is said,
// never answered for as another date.
TEST(Command, AClockOutsideTheSupportedSpanIsRefused) {
  const Instant in2250 = Instant(seconds(8'835'984'000));  // 2250-01-01T00:00:00Z
  for (const std::vector<std::string_view>& arguments :
       {std::vector<std::string_view>{"day", "--zone", "Europe/Paris"},
        {"now", "--zone", "Europe/Paris"},
        {"is", "day", "--zone", "Europe/Paris"},
        {"next", "sunset", "--zone", "Europe/Paris"},
        {"calendar", "--zone", "Europe/Paris"},
        {"chart", "--zone", "Europe/Paris"}}) {
    const CommandRun run = runWith(arguments, in2250);
    EXPECT_EQ(run.status, kExitUsage) << arguments.front();
    EXPECT_EQ(run.out, "") << arguments.front();
    EXPECT_NE(run.err.find("the clock reads an instant outside those solvane answers for, "
                           "1800-01-01T00:00:00Z to 2200-12-31T23:59:59Z"),
              std::string::npos)
        << run.err;
  }
  // The days given explicitly are answered.
  for (const std::vector<std::string_view>& arguments :
       {std::vector<std::string_view>{"day", "--zone", "Europe/Paris", "--date", "2200-12-31"},
        {"calendar", "--zone", "Europe/Paris", "--year", "2200"},
        {"chart", "--zone", "Europe/Paris", "--year", "2200", "--today", "none"},
        {"chart", "--zone", "Europe/Paris", "--date", "2200-12-31"}}) {
    const CommandRun run = runWith(arguments, in2250);
    EXPECT_EQ(run.status, kExitTrue) << arguments.front() << ": " << run.err;
  }
}

// --output /dev/stdout is the invocation's own standard output, in order
// with what it printed.
TEST(Command, OutputToStandardOutputIsTheInvocationsOwn) {
  const Instant now = Instant(seconds(1'798'000'000));
  const CommandRun direct = runWith({"calendar", "--zone", "Europe/Oslo", "--from", "2026-03-28",
                                     "--days", "2", "--format", "csv"},
                                    now);
  ASSERT_EQ(direct.status, kExitTrue) << direct.err;
  for (const std::string_view target : {"/dev/stdout", "-"}) {
    const CommandRun run = runWith({"calendar", "--zone", "Europe/Oslo", "--from", "2026-03-28",
                                    "--days", "2", "--format", "csv", "--output", target},
                                   now);
    EXPECT_EQ(run.status, kExitTrue) << run.err;
    EXPECT_EQ(run.out, direct.out) << target;
  }
}

// A file that another writer makes at --output's path while the answer is
// written (two runs at once) is replaced, as one that was there before.
TEST(Command, OutputReplacesAFileMadeWhileItWrites) {
  char folder[] = "/tmp/solvane-output-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/sun.csv";
  const Subcommand command{};
  std::FILE* err = std::tmpfile();
  Invocation invocation{command, {}, {}, {}, stdout, err};
  invocation.options.add("--output", path);
  {
    AnswerStream answer(invocation);
    std::ofstream(path) << "other\n";
    answer.write("answer\n");
    EXPECT_NO_THROW(answer.finish());
  }
  std::ifstream file(path);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "answer\n");
  EXPECT_EQ(std::ftell(err), 0);
  std::fclose(err);
  EXPECT_EQ(::unlink(path.c_str()), 0);
  EXPECT_EQ(::rmdir(folder), 0) << "a temporary left in " << folder;
}

TEST(Place, Coordinates) {
  const struct {
    const char* text;
    double latitude, longitude;
  } good[] = {
      {"48.8566,2.3522", 48.8566, 2.3522},
      {"-33.9 , 18.4", -33.9, 18.4},
      {"+90,-180", 90, -180},
      {"+4852+00220", 48 + 52 / 60.0, 2 + 20 / 60.0},
      {"+404251-0740023", 40 + 42 / 60.0 + 51 / 3600.0, -(74 + 0 / 60.0 + 23 / 3600.0)},
      {"-3352+01825", -(33 + 52 / 60.0), 18 + 25 / 60.0},
  };
  for (const auto& c : good) {
    const auto parsed = parseCoordinate(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_NEAR(parsed->degrees.latitude, c.latitude, 1e-9) << c.text;
    EXPECT_NEAR(parsed->degrees.longitude, c.longitude, 1e-9) << c.text;
  }
  for (const char* bad :
       {"", "48.8", "91,0", "0,181", "nan,0", "inf,0", "48.8,2.3,1", "48,x", "+4852", "+4860+00220",
        "+9100+00000", "+4852+0022", "48520+00220", "+48a2+00220", "0x10,0", "1e2,0"}) {
    EXPECT_FALSE(parseCoordinate(bad)) << bad;
  }
}

// Numbers are read as std::from_chars reads them (the value to the bit),
// whatever the standard library: libc++ 14 has no from_chars for doubles.
TEST(DecimalNumbers, TheFormsTakenAndRefused) {
  struct Case {
    const char* text;
    bool exponent;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"48.8566", false, 48.8566},
      {"-0.5", false, -0.5},
      {".5", false, 0.5},
      {"5.", false, 5.0},
      {"-90", false, -90.0},
      {"1e2", true, 100.0},
      {"-1.5E-1", true, -0.15},
      {"1e2", false, {}},
      {"+1", true, {}},
      {" 1", true, {}},
      {"1 ", true, {}},
      {"", true, {}},
      {"-", true, {}},
      {".", true, {}},
      {"1.2.3", true, {}},
      {"1e", true, {}},
      {"1e+", true, {}},
      {"inf", true, {}},
      {"nan", true, {}},
      {"0x1p3", true, {}},
      {"1e400", true, {}},
      {"1,5", true, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseDecimal(c.text, c.exponent), c.value) << c.text;
  }
  EXPECT_EQ(parseDecimal(std::string(5000, '1')), std::nullopt);
#if defined(__cpp_lib_to_chars)
  for (const char* text : {"0.1", "48.856613", "-33.8678", "2.2250738585072014e-308",
                           "139.74472222222222222222", "1.7976931348623157e308"}) {
    double expected = 0;
    const std::string_view view(text);
    std::from_chars(view.data(), view.data() + view.size(), expected);
    EXPECT_EQ(parseDecimal(view), expected) << text;
  }
#endif
}

}  // namespace
}  // namespace solvane::cli
