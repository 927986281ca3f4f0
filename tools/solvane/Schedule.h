// The event of next and wait, from their operand and options: EVENT or
// --elevation DEG with --rising or --setting, --offset, --not-before and
// --not-after.
#ifndef SOLVANE_TOOLS_SCHEDULE_H_
#define SOLVANE_TOOLS_SCHEDULE_H_

#include "Command.h"
#include "Events.h"
#include "Options.h"
#include "Wait.h"
#include "render/Json.h"

namespace solvane::cli {

inline constexpr OptionRule kElevationOption{
    "--elevation", "DEG",
    "instead of EVENT: the sun's centre at DEG degrees (with --rising or --setting)"};
inline constexpr OptionRule kAzimuthOption{
    "--azimuth", "DEG", "instead of EVENT: the sun at DEG degrees east of north, within two days"};
inline constexpr OptionRule kRisingOption{"--rising", "", "with --elevation: the rising crossing"};
inline constexpr OptionRule kSettingOption{"--setting", "",
                                           "with --elevation: the setting crossing"};
inline constexpr OptionRule kOffsetOption{
    "--offset", "\u00B1HH:MM[:SS]",
    "the instant that long after (+) or before (-) the event; also \u00B1N with s, m or h"};
inline constexpr OptionRule kNotBeforeOption{"--not-before", "HH:MM",
                                             "no earlier than this local time of that day"};
inline constexpr OptionRule kNotAfterOption{"--not-after", "HH:MM",
                                            "no later than this local time of that day"};
inline constexpr OptionRule kGraceOption{
    "--grace", "DURATION",
    "how late a wake-up still counts: 30 (seconds), 30s, 5m, 2h, 00:05:00 (default 30)"};

// The schedule the invocation names; throws a usage error for an unknown
// or missing EVENT, a bad --elevation, --offset, --not-before or --not-after.
EventSchedule scheduleFromInvocation(const Invocation& invocation);

// The grace of --grace, and --run-missed; throws a usage error for a bad
// --grace.
WaitSettings waitSettingsFromOptions(const ParsedOptions& options);

// --count N, a whole number of 1 or more (of `what`: "occurrences");
// nullopt when not given. Throws a usage error for anything else.
std::optional<long long> countFromOptions(const ParsedOptions& options, std::string_view what);

// The members "event", and for --elevation "elevation" and "direction".
void writeEvent(JsonWriter& json, const EventSchedule& schedule);

// "sunset", "sunset+01:00", "elevation 3.5 rising-00:10".
std::string scheduleName(const EventSchedule& schedule);

// The message of next, wait and run when the schedule has no occurrence
// after `after` at `degrees`: "solvane: no new-moon at 0,0 before the end of
// the supported years (2200-12-31T23:59:59Z)\n" (searchedSpanText).
std::string noOccurrenceMessage(const EventSchedule& schedule, CLLocationCoordinate2D degrees,
                                Instant after, const NSTimeZone& zone);

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_SCHEDULE_H_
