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
    .name = "--elevation",
    .value = "DEG",
    .help = "instead of EVENT: the sun's centre at DEG degrees (with --rising or --setting)",
    .manual = R"roff(Instead of
.IR EVENT :
the sun's centre at
.I DEG
degrees (true elevation, \-90 to 90), with
.B \-\-rising
or
.BR \-\-setting .)roff"};
inline constexpr OptionRule kAzimuthOption{
    .name = "--azimuth",
    .value = "DEG",
    .help = "instead of EVENT: the sun at DEG degrees east of north, within two days",
    .manual = R"roff(Instead of
.IR EVENT :
the sun at
.I DEG
degrees of azimuth, east of north, whatever its elevation, within two days
(none, exit status 1, where it does not reach it then: at 10\(de\~N in
June it never stands in the south).)roff"};
inline constexpr OptionRule kRisingOption{
    .name = "--rising", .help = "with --elevation: the rising crossing", .entryWithNext = true};
inline constexpr OptionRule kSettingOption{.name = "--setting",
                                           .help = "with --elevation: the setting crossing",
                                           .manual = R"roff(The direction of the
.B \-\-elevation
crossing.)roff"};
inline constexpr OptionRule kOffsetOption{
    .name = "--offset",
    .value = "\u00B1HH:MM[:SS]",
    .help = "the instant that long after (+) or before (-) the event; also \u00B1N with s, m or h",
    .manual = R"roff(The instant that long after (+) or before (\-) the event, at most 24 hours;
also any
.I DURATION
with a sign
.RB ( \-30m ,
.BR +1h ).
An offset that puts it at or before now (or
.BR \-\-after )
takes the next day's event.)roff"};
inline constexpr OptionRule kNotBeforeOption{.name = "--not-before",
                                             .value = "HH:MM",
                                             .help = "no earlier than this local time of that day",
                                             .entryWithNext = true};
inline constexpr OptionRule kNotAfterOption{
    .name = "--not-after",
    .value = "HH:MM",
    .help = "no later than this local time of that day",
    .manual = R"roff(Clamp the instant to no earlier (no later) than this local time of its
day: a light that must not switch on before 07:00.
A clamped instant at or before now takes the next day's.)roff"};
inline constexpr OptionRule kGraceOption{
    .name = "--grace",
    .value = "DURATION",
    .help = "how late a wake-up still counts: 30 (seconds), 30s, 5m, 2h, 00:05:00",
    .defaultValue = "30",
    .manual = R"roff(How late a wake-up still counts
.RB ( 30 ,
.BR 5m ,
.BR 00:05:00 ),
in whole seconds: with
.B \-\-grace 0
a wake-up less than a second late counts.
Default 30 seconds.)roff"};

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
