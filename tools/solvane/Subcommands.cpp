// The table of subcommands, and the dispatch that runs them.
//
// To add a subcommand: write its handler and options in a file of its own
// (see NextCommand.cpp), declare both in Subcommands.h, add one row below,
// and list the file in CMakeLists.txt. Its row and its options' rules hold
// every text told of them: the one line of --help, and the section and the
// entries of the manual page; the manual page, the bash completion and the
// tables of docs/command.md are written from them (solvane --generate,
// Documents.cpp), and the test command.generated_files fails until the
// files in the tree are written again (docs/building.md says how).
#include <array>
#include <string>

#include "Command.h"
#include "Config.h"
#include "Documents.h"
#include "Place.h"
#include "Subcommands.h"
#include "SunText.h"

#ifndef SOLVANE_COMMAND_VERSION
// The fallback for a build that does not define the macro; --version then prints "solvane
// unknown".
#define SOLVANE_COMMAND_VERSION "unknown"
#endif

namespace solvane::cli {

namespace {

// The synopsis of next, wait and run: an event or a crossing.
constexpr std::string_view kEventSynopsis =
    "(EVENT | --elevation DEG (--rising | --setting) | --azimuth DEG) [OPTION ...]";

// The order of the rows matters: the first is the subcommand that runs when none is named, and the
// overall help and the error for an unknown name list them as they stand here. A maxOperands of -1
// means no upper limit. Where EVENT may be replaced by --elevation or --azimuth, minOperands is 0,
// so runCommand lets a missing EVENT through and the check falls to scheduleFromInvocation.
const std::array kSubcommands{
    Subcommand{
        .name = "day",
        .run = runDay,
        .operands = "",
        .minOperands = 0,
        .maxOperands = 0,
        .options = dayOptions(),
        .summary = "the zone, its countries and place, and the local day's sun events",
        .manual = R"roff(The zone, the zone.tab zone its name stands for, its countries and place,
and the local day's events in time order, the day length, and a
.B now
line when the day is today.
An elevation the sun does not cross that day is told in words (polar day,
polar night).
.B \-\-zone
may be given several times, one block per zone.
With
.BR \-\-json ,
each elevation's day is an object of
.BR rising ,
.B setting
and
.BR state :
.B astronomical_twilight
(\-18\(de),
.B nautical_twilight
(\-12\(de),
.B civil_twilight
(\-6\(de),
.BR sunrise ,
.B golden_hour
(+6\(de) and
.B blue_hour
(\-4\(de: the morning's blue hour runs from civil dawn to its
.BR rising ,
the evening's from its
.B setting
to civil dusk).
The moon's phase
.RB ( moon ,
.BR moon_phase )
is the day's: a quarter's
.RB ( new\-moon ,
.BR first\-quarter ,
.BR full\-moon ,
.BR last\-quarter )
only on the local day that holds its instant, the phase between on the
days between
.RB ( waxing\-crescent ,
.BR waxing\-gibbous ,
.BR waning\-gibbous ,
.BR waning\-crescent );
the day's chart shows it too.)roff"},
    Subcommand{.name = "now",
               .run = runNow,
               .operands = "",
               .minOperands = 0,
               .maxOperands = 0,
               .options = nowOptions(),
               .summary = "the sun now: elevation, azimuth, phase, the next instant of each event",
               .manual = R"roff(The sun's elevation and azimuth (degrees), its phase (see
.BR PHASES ),
its daylight, the moon's elevation, azimuth, lit fraction and phase (the
phase at the instant), and the next instant of each event, in time order.
The daylight is 0 with the sun's centre at or below \-6\(de, 1 at or above
+3\(de, linear in its elevation between (redshift's and gammastep's
defaults): a colour temperature's transition.)roff"},
    Subcommand{.name = "next",
               .run = runNext,
               .operands = "EVENT",
               .minOperands = 0,
               .maxOperands = 1,
               .options = nextOptions(),
               .summary = "the instant of the next EVENT (plus an offset)",
               .operandValues = eventList,
               .synopsis = kEventSynopsis,
               .manual = R"roff(Prints the instant of the next
.I EVENT
plus the offset, strictly after now or
.BR \-\-after .
In polar day or night it goes on to the next occurrence, searching up to
400 days (the moon's rising and setting 60) and never past the end of the
supported years; none is exit status 1 with a message that names the bound
met.)roff",
               .operandCompletion = ValueCompletion::listed},
    Subcommand{
        .name = "wait",
        .run = runWait,
        .operands = "EVENT",
        .minOperands = 0,
        .maxOperands = 1,
        .options = waitOptions(),
        .summary = "sleep until the next EVENT (plus an offset), then exit",
        .operandValues = eventList,
        .exitStatus =
            "exit status: 0 the instant reached, 1 no such event within 400 days, 2 usage or\n"
            "bad input (the clock outside 1800 to 2200 too), 3 missed: woken more than the\n"
            "grace late (without --run-missed).\n",
        .synopsis = kEventSynopsis,
        .manual = R"roff(Sleeps until the instant
.B next
would print (same
.IR EVENT ,
.BR \-\-offset ,
.BR \-\-not\-before ,
.BR \-\-not\-after ,
.BR \-\-elevation ,
.BR \-\-azimuth ,
.BR \-\-jitter ),
prints it, and exits 0.
The sleep is on an absolute deadline of the wall clock (a
.B CLOCK_REALTIME
timerfd with
.B TFD_TIMER_ABSTIME
and
.BR TFD_TIMER_CANCEL_ON_SET ),
never a relative sleep: when the clock is set or the machine resumes from
suspend, the instant is planned again from the new time.
When the wake-up comes more than the grace after the instant (the machine
slept through it, or the clock was set forward past it), the wait says how
late, to the millisecond, and exits 3, missed, unless
.B \-\-run\-missed
is given.
A clock that reads an instant outside 1800 to 2200 is exit status 2, at
the start or at a wake-up.
SIGINT and SIGTERM end it at once, with the usual status of death by that
signal (130 and 143 in a shell).)roff",
        .operandCompletion = ValueCompletion::listed},
    Subcommand{
        .name = "run",
        .run = runRun,
        .operands = "EVENT -- COMMAND [ARGUMENT ...]",
        .minOperands = 0,
        .maxOperands = -1,
        .options = runOptions(),
        .summary = "run COMMAND at every EVENT (plus an offset), until stopped",
        .operandValues = eventList,
        .exitStatus =
            "exit status: without --count it runs until stopped by a signal (its usual\n"
            "status); with --count N, once N occurrences are handled, the first that holds:\n"
            "4 COMMAND failed at one or more (exited other than 0, was killed, could not\n"
            "start), 3 one or more were missed (told on stderr, not run), 0. Also 1 when\n"
            "the event has no further occurrence within 400 days, 2 usage or bad input, or\n"
            "the clock outside 1800 to 2200.\n",
        .synopsis = "(EVENT | --elevation DEG (--rising | --setting) | --azimuth DEG) "
                    "[OPTION ...] -- COMMAND [ARGUMENT ...]",
        .manual = R"roff(Runs
.I COMMAND
with its
.IR ARGUMENT s
at every instant
.B next
would print (same
.IR EVENT ,
.BR \-\-offset ,
.BR \-\-not\-before ,
.BR \-\-not\-after ,
.BR \-\-elevation ,
.BR \-\-azimuth ,
.BR \-\-jitter ),
until stopped: the long-running form of
.BR wait ,
for a service.
It sleeps as
.B wait
does (its
.B \-\-grace
holds for each occurrence), and handles each occurrence once, also when the
clock is set back.
.I COMMAND
finds the event in its environment:
.B SOLVANE_EVENT
(the event's name, or
.BR elevation ),
.B SOLVANE_TIME
(the instant acted on, offset and clamped, RFC\~3339),
.B SOLVANE_EVENT_TIME
(the event's own instant) and
.B SOLVANE_LATE_SECONDS
(how late it was started).
It shares solvane's standard output and error, its standard input is
.IR /dev/null ,
and it runs in a process group of its own; an executable file without
.B #!
is run by
.BR /bin/sh ,
as
.BR execvp (3)
runs it.
solvane itself prints only messages: a
.I COMMAND
that fails (exits other than 0, is killed) is told on standard error, and
the next occurrence is waited for.
An occurrence woken for more than the grace late is told and skipped,
unless
.BR \-\-run\-missed .
Every occurrence after the last one handled is handled in turn, however
long ago it passed: those that a suspend slept through, or that passed
while
.I COMMAND
ran, are each told as missed, or run with
.BR \-\-run\-missed ,
in order.
SIGINT and SIGTERM while it sleeps end it at once; while
.I COMMAND
runs, the signal is passed on to its process group, and solvane ends by
it once
.I COMMAND
has ended, or after 5 seconds, when the group is killed.
Before it waits, it exits 2 when
.I COMMAND
is no executable file (nor found on
.BR PATH ),
the zone has no place, or the clock reads an instant outside 1800 to 2200,
and 1 when the event has no next occurrence
there: a service that can never work is not restarted
.RB ( RestartPreventExitStatus=1\~2 ).)roff",
        .operandCompletion = ValueCompletion::listed},
    Subcommand{.name = "watch",
               .run = runWatch,
               .operands = "[-- COMMAND [ARGUMENT ...]]",
               .minOperands = 0,
               .maxOperands = -1,
               .options = watchOptions(),
               .summary = "run hooks for light or dark at start and at each change, until stopped",
               .operandValues = stateEventList,
               .exitStatus =
                   "exit status: without --count it runs until stopped by a signal (its usual\n"
                   "status); with --count N, after N runs of the hooks: 4 when a hook failed in\n"
                   "one or more, else 0. Also 1 when neither event happens within 400 days, 2\n"
                   "usage or bad input, or the clock outside 1800 to 2200.\n",
               .synopsis = "[--light EVENT --dark EVENT | --elevation DEG] [OPTION ...] "
                           "[-- COMMAND [ARGUMENT ...]]",
               .manual = R"roff(Keeps two states,
.B light
and
.BR dark ,
as a desktop's dark mode does: by default light from sunrise to sunset.
At its start it runs the hooks of the state it is in, at once; then at
each change of state, and whenever it wakes (from suspend, after a clock
change, past a change it slept through) to find the state other than the
one whose hooks it ran last.
It never runs one state's hooks twice for one change.
It sleeps as
.B wait
does.
The hooks are
.I COMMAND
with its
.IR ARGUMENT s,
when given, then the executable files of
.IR $XDG_CONFIG_HOME/solvane/hooks/light.d/
or
.I dark.d/
.RI ( ~/.config/solvane/hooks/ ...
when
.B XDG_CONFIG_HOME
is unset) in the byte order of their names (hidden ones, whose name begins with a
dot, left out); the folder is read at each run.
Each finds the state in its environment:
.B SOLVANE_STATE
.RB ( light " or " dark ),
.B SOLVANE_SINCE
and
.B SOLVANE_UNTIL
(RFC\~3339: when the state began and when it ends; empty when no change
lies within 400 days),
.B SOLVANE_LATE_SECONDS
(how long after the change they run: 0 on time, more at the start or
after a suspend).
They run as
.BR run 's
.I COMMAND
does: a hook that fails is told on standard error, and the others and
the loop go on; SIGINT and SIGTERM reach a hook that runs in the same way.
Before it waits it exits 2 for bad input, a zone without a place, or a
clock outside 1800 to 2200, and 1 when neither event happens there within
400 days.
.B \-\-jitter
moves each event that begins light or dark as
.B next
moves it, alike in
.BR state .)roff"},
    Subcommand{.name = "state",
               .run = runState,
               .operands = "",
               .minOperands = 0,
               .maxOperands = 0,
               .options = stateOptions(),
               .summary = "light or dark now, since when and until when, as watch tells it",
               .operandValues = stateEventList,
               .synopsis = "[--light EVENT --dark EVENT | --elevation DEG] [OPTION ...]",
               .manual = R"roff(Prints the state
.B watch
would be in now (or at
.BR \-\-time ),
when it began and when it ends, with the same
.BR \-\-light ,
.BR \-\-dark ,
.B \-\-elevation
and
.BR \-\-jitter :
three lines,
.BR light " or " dark ,
.BI "since " TIME
and
.BI "until " TIME
.RB ( "none within 400 days"
when there is none), or with
.B \-\-json
the members
.BR state ,
.BR since ,
.BR until ,
.BR light_event ,
.B dark_event
and
.BR elevation .
Exit status 0.)roff"},
    Subcommand{.name = "is",
               .run = runIs,
               .operands = "PHASE",
               .minOperands = 1,
               .maxOperands = 1,
               .options = isOptions(),
               .summary = "exit 0 when the sun is in PHASE now, 1 when not",
               .operandValues = phaseList,
               .manual = R"roff(Exits 0 when the sun is in
.I PHASE
now (or at
.BR \-\-time ),
1 when not; prints nothing unless
.BR \-\-json .
It exits 2 when it cannot tell: a bad argument, or a zone with no place
(UTC) and no
.BR \-\-at .
A shell
.B if
takes 2 as false: on a machine whose zone has no place, give
.B \-\-zone
or
.BR \-\-at .
Besides the sun's phases (see
.BR PHASES ),
.B golden\-hour
and
.B blue\-hour
ask about the sun's elevation, and
.B moon\-up
whether the moon's upper edge is above the horizon (as moonrise and
moonset have it).)roff",
               .operandCompletion = ValueCompletion::listed},
    Subcommand{.name = "zone",
               .run = runZone,
               .operands = "[NAME ...]",
               .minOperands = 0,
               .maxOperands = -1,
               .options = zoneOptions(),
               .summary = "a zone's canonical name, countries, coordinate and comment",
               .manual = R"roff(For each
.I NAME
(none:
.BR \-\-zone 's
or the system's zone): the canonical zone.tab name, the country code and
name, every country of its zone1970.tab line, the coordinate with its
ISO\~6709 text, and zone.tab's comment.
Where the zone's people are: their point, how many they are and the
radius holding 90\~% of them, and the sun's error for half of them and for
90\~% (and for 90\~% from zone.tab's place);
.B \-\-json
gives them as the object
.B people
with the fields
.BR latitude ,
.BR longitude ,
.BR population ,
.BR radius_km_p90 ,
.BR sun_error_minutes_p50 ,
.BR sun_error_minutes_p90 ,
.BR zone_tab_sun_error_minutes_p90 ,
or
.B null
for a zone without people.
A name that stands for no zone of the table (UTC) says so.)roff",
               .operandCompletion = ValueCompletion::zoneName},
    Subcommand{.name = "places",
               .run = runPlaces,
               .operands = "[TEXT]",
               .minOperands = 0,
               .maxOperands = 1,
               .options = placesOptions(),
               .summary = "places by name (GeoNames, offline), or the nearest with --near LAT,LON",
               .manual = R"roff(The places whose name or ASCII name is
.I TEXT
or begins with it, from GeoNames' places of 1000 or more people carried
with the library (no network): names equal to it first, then the others,
each most populous first; case, accents, hyphens and runs of blanks do not
count
.RB ( zurich
finds Z\(:urich).
.RI \(dq NAME ", " CC \(dq
keeps the places of the country with the ISO\~3166 code
.IR CC .
One line a place: name, country, first-level division, coordinate, zone
and people, separated by tabs; none that matches is exit status 1, with a
message on standard error.)roff"},
    Subcommand{.name = "geolocation",
               .run = runGeolocation,
               .operands = "",
               .minOperands = 0,
               .maxOperands = 0,
               .options = geolocationOptions(),
               .summary = "the place in the format of geoclue's static source (/etc/geolocation)",
               .manual = R"roff(The place in the format of geoclue's static source,
.IR /etc/geolocation :
latitude, longitude, altitude (0: not known) and accuracy radius in
metres, one per line, with
.B #
comments naming the zone.
geoclue reads the file from version 2.7.0 on, when its
.I /etc/geoclue/geoclue.conf
enables the source; geoclue 2.6 (Debian 12's) has no static source and
ignores the file.
As root:
.IP
.nf
solvane geolocation \-\-output /etc/geolocation
.fi
.PP
(not
.BR "> /etc/geolocation" ,
which empties the file before the command runs, and leaves it empty when
the command fails).
.PP
and in
.IR /etc/geoclue/geoclue.conf ,
then
.BR "systemctl restart geoclue" :
.IP
.nf
[static\-source]
enable=true
.fi
.PP
(with the other sources, such as
.BR [wifi] ,
set to
.B enable=false
so that they do not override it).
The accuracy radius is the radius within which 90\~% of the zone's people
live, for the people's point; 300000 m for a zone's zone.tab place (the
zone stands for a country or a region of one; GeoClue calls 300 km country
accuracy); for a place named with
.BR \-\-at ,
the radius of the disc its people would fill at 3000 a square kilometre
(at least 1000 m); and half the last digit's unit for a coordinate given
with
.BR \-\-at .)roff"},
    Subcommand{
        .name = "calendar",
        .run = runCalendar,
        .operands = "",
        .minOperands = 0,
        .maxOperands = 0,
        .options = calendarOptions(),
        .summary = "the sun's events of a year as an iCalendar file, CSV or JSON",
        .operandValues = calendarEventList,
        .synopsis = "[--year YYYY | --from YYYY-MM-DD --days N] [OPTION ...]",
        .manual = R"roff(The sun's events of the local days of a year as a calendar file to import
or subscribe to (iCalendar, RFC\~5545), or as rows for a spreadsheet or a
script.
.RS
.TP
.B ics
One event per crossing that happens, at its instant in UTC, a minute long,
shown as free time; a day without it (polar day or night) has none, and the
first one after such days says since when.
Its UID and DTSTAMP come from the event, the day, the place and the zone
alone, so that a file made again gives the same bytes, and a calendar that
subscribes to a file made again every day sees only the new days change.
.TP
.B csv
RFC\~4180 with a header row: per local day the date, its state
.RB ( rises_and_sets ,
.BR rises_only ,
.BR sets_only ,
.BR polar_day ,
.BR polar_night ;
a day the zone skipped has no row),
each event's local date and time with its offset
(2026\-03\-28T05:54:46+01:00; empty when it does not happen), solar noon,
the noon elevation in degrees and the daylight in seconds.
.TP
.B json
The same rows, with RFC\~3339 instants and null for what does not happen.
.RE
.PP
.B \-\-jitter
moves each instant as
.B next
moves it.)roff"},
    Subcommand{
        .name = "chart",
        .run = runChart,
        .operands = "",
        .minOperands = 0,
        .maxOperands = 0,
        .options = chartOptions(),
        .summary = "a picture (SVG) of the sun's year, or of one day",
        .synopsis = "[--year YYYY | --date YYYY-MM-DD] [OPTION ...]",
        .manual = R"roff(A picture of the sun at the place, as SVG\~1.1 with its text as text and
no font, image or script of its own, in colours that stay apart for the
common colour-vision deficiencies (viridis).
The year
.RB ( \-\-year ,
the default): the local days along, the local clock from 00:00 to 24:00 up,
and per day the bands of night, astronomical, nautical and civil twilight
and day, the sunrise and sunset lines, the days the clock changes marked
with the new offset, and today.
A day
.RB ( \-\-date ):
the sun's elevation through the local day as a curve over the same bands,
the horizon, and each crossing and solar noon labelled with its time.
For a PNG, convert the SVG:
.B rsvg\-convert \-o chart.png chart.svg
(Debian's librsvg2\-bin).)roff"},
};

// These options are accepted before the subcommand's name as well as after it. A nonempty value is
// what marks an option as taking one: globalTakesValue reads it to decide whether the next
// argument belongs to the option, so a wrong value field here would make runCommand misread where
// the subcommand's name stands. --version is left out, because runCommand answers it by itself.
const std::array kGlobalOptions{
    OptionRule{.name = "--zone",
               .value = "NAME",
               .help = "the time zone",
               .defaultValue = "the system's",
               .repeatable = true,
               .manual = R"roff(The time zone: any name of the tz database
.RB ( Europe/Paris ,
.BR US/Eastern ).
Default: the system's zone, from
.B TZ
or
.IR /etc/localtime .)roff",
               .completion = ValueCompletion::zoneName},
    OptionRule{.name = "--at",
               .value = "PLACE",
               .help = "the place: LAT,LON in decimal degrees, north and east positive, ISO 6709, "
                       "or a name (Lyon, \"Perth, GB\")",
               .manual = R"roff(The place: decimal degrees, north and east positive
.RB ( 48.8566,2.3522 ),
an ISO\~6709 string
.RB ( +4852+00220 ,
.BR +404251\-0740023 ),
or a place's name as
.B places
finds it
.RB ( Lyon ,
.BR "\(dqPerth, GB\(dq" ):
the first it finds, in its zone unless
.B \-\-zone
is given.
A name that finds no place is exit status 2.)roff"},
    OptionRule{.name = "--zone-tab-point",
               .help = "without --at, place the zone at zone.tab's point, not at its people's",
               .manual = R"roff(Without
.BR \-\-at ,
place the zone at its zone.tab place rather than at its people's point.)roff"},
    OptionRule{
        .name = "--height",
        .value = "M",
        .help = "metres above the horizon the observer sees (not above the sea)",
        .manual = R"roff(The observer's height in metres above the horizon it sees, not above the
sea: a house on a plain at 1,600\~m stands a few metres above its horizon,
a lookout over a drop hundreds.
The flat horizon lies lower by the dip, 1.76\(fm\(mu\(sr\fIM\fR;
sunrise, sunset, moonrise and moonset follow it.)roff"},
    OptionRule{.name = "--horizon",
               .value = "DEG|FILE",
               .help = "the skyline: one elevation, or a CSV of azimuth,elevation rows (PVGIS's "
                       "horizon too)",
               .manual = R"roff(The skyline: one apparent elevation in degrees, or a CSV file of
azimuth,elevation rows (degrees east of north; other lines skipped; the
horizon output of PVGIS, whose azimuths count from the south, is read as
such).
Sunrise, sunset, moonrise and moonset are the upper limb on the higher of
the skyline and the dipped flat horizon.)roff"},
    OptionRule{.name = "--temperature",
               .value = "C",
               .help = "the air's temperature for the refraction",
               .defaultValue = "10",
               .entryWithNext = true},
    OptionRule{
        .name = "--pressure",
        .value = "HPA",
        .help = "the air's pressure for the refraction; 0: none",
        .defaultValue = "1010",
        .manual = R"roff(The air, which scales the refraction by (HPA\~/\~1010)(283\~/\~(273\~+\~C))
(default 10\(deC and 1010\~hPa; a pressure of 0 is no atmosphere).)roff"},
    OptionRule{.name = "--apparent",
               .help = "elevations as seen, refracted, rather than true",
               .manual = R"roff(The elevations
.B now
prints as seen, refracted, rather than true (geometric).
Twilights and the phases stay by the true elevation.)roff"},
    OptionRule{
        .name = "--json",
        .help = "print JSON",
        .manual = R"roff(Print JSON: snake_case keys, RFC\~3339 instants with the zone's offset,
.B null
for what is absent, durations in integer seconds.
.B day
and
.B zone
print an array, one object per zone; the others one object.)roff"},
    OptionRule{.name = "--help",
               .help = "print this help and exit",
               .manual = R"roff(Print the help of the subcommand and exit.)roff"},
};

// Lays out one help line per rule from its name, placeholder, help text and default. Both the
// overall help and each subcommand's help use it, so an option reads the same in either place.
std::string optionLines(std::span<const OptionRule> options) {
  std::string text;
  for (const OptionRule& option : options) {
    std::string left = std::string("  ").append(option.name);
    if (!option.value.empty()) left += std::string(" ").append(option.value);
    text += padded(left, 23) + " " + std::string(option.help);
    // The chain works on text itself, since append returns the string it changed; for --pressure
    // it adds " (default: 1010)".
    if (!option.defaultValue.empty()) text.append(" (default: ").append(option.defaultValue) += ')';
    text += '\n';
  }
  return text;
}

// Builds the answer to a lone "solvane --help" from the tables, so a new row or global option
// appears without a change here. The exit statuses at its end are written by hand and have to be
// kept in step with the handlers.
std::string overallHelp() {
  std::string text =
      "usage: solvane [SUBCOMMAND] [OPTION ...] [ARGUMENT ...]\n"
      "\n"
      "The sun and the place of a time zone, the system's by default, placed where\n"
      "its people live (or at its zone.tab place); no coordinates needed.\n"
      "\nsubcommands (default: day):\n";
  for (const Subcommand& command : kSubcommands) {
    std::string left = std::string("  ").append(command.name);
    // Summaries start at column 16: "  day" is 5 characters and gets 11 spaces, "  geolocation" is
    // 13 and gets 3. A name of 14 characters or more would leave no space before its summary.
    if (left.size() < 16) left.append(16 - left.size(), ' ');
    text += left + std::string(command.summary) + "\n";
  }
  text += "\nglobal options:\n" + optionLines(kGlobalOptions) +
          optionLines(std::span(&kVersionOption, 1)) +
          "\nconfig file: ~/.config/solvane/config ($XDG_CONFIG_HOME/solvane/config, or\n"
          "SOLVANE_CONFIG=FILE), options one a line (--at=Perth, AU); the command line\n"
          "overrides it.\n"
          "\nexit status: 0 success or true, 1 false or no such event, 2 usage or bad input,\n"
          "3 a missed wait (or run's missed occurrence), 4 run's or watch's COMMAND or hook\n"
          "failed. 'solvane SUBCOMMAND --help' tells more; see solvane(1).\n";
  return text;
}

// The option rules as lines a script reads, for the tests that hold the
// manual page and the completion to the rules and for the fuzzer: per
// subcommand, and then
// for the global options under "*", one line an option:
// SUBCOMMAND TAB OPTION TAB PLACEHOLDER TAB CHOICES, an empty placeholder
// for a flag, choices space-separated or empty.
std::string optionRulesText() {
  std::string text;
  // Appends to text by reference, so the calls below build one string: the subcommands in table
  // order, then the global options. For --zone the line is "*", "--zone", "NAME" and an empty last
  // field, with tabs between them.
  auto lines = [&](std::string_view subcommand, std::span<const OptionRule> options) {
    // The parentheses in the statement below are needed: += groups from the right, and without
    // them the pieces would not be added one after another to text. Both separators after the
    // option's name are written even when a field is empty, so a reader can split each line into
    // four fields.
    for (const OptionRule& option : options) {
      (((((((text += subcommand) += '\t') += option.name) += '\t') += option.value) += '\t') +=
       option.choices) += '\n';
    }
  };
  for (const Subcommand& command : kSubcommands) lines(command.name, command.options);
  lines("*", kGlobalOptions);
  return text;
}

// Only the whole name matches, case included: "cal" does not find calendar. The pointer is into
// the static table, so it stays valid for the whole run, and null tells the caller to report an
// unknown subcommand.
const Subcommand* findSubcommand(std::string_view name) {
  for (const Subcommand& command : kSubcommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// Whether `argument` is a global option ("--zone" or "--zone=NAME").
bool isGlobal(std::string_view argument) {
  // Without a '=', find gives npos and substr keeps the whole argument; "--zone=Europe/Paris" is
  // cut to "--zone". Both spellings can therefore be compared with the bare names in the table.
  const std::string_view name = argument.substr(0, argument.find('='));
  for (const OptionRule& option : kGlobalOptions) {
    if (option.name == name) return true;
  }
  return false;
}

// Whether `argument` is a global option that takes a value.
bool globalTakesValue(std::string_view argument) {
  // The comparison is with the argument as given, without cutting at '='. "--zone=UTC" thus
  // matches no row and yields false, which is what runCommand needs: that spelling already holds
  // its value, and the next argument must not be taken for it.
  for (const OptionRule& option : kGlobalOptions) {
    if (option.name == argument) return !option.value.empty();
  }
  return false;
}

}  // namespace

namespace {

// printableText's work; `quote` also escapes a backslash and a double quote.
std::string escaped(std::string_view text, bool quote) {
  std::string out;
  // A lower bound, not the final size: each input byte gives at least one output byte, and an
  // escaped one gives two or four.
  out.reserve(text.size());
  // Writes a byte as four characters, high half first: 0x1B becomes \x1b. Taking the byte as
  // unsigned keeps the shift and the table index within 0 to 15 for bytes of 0x80 and up.
  auto hex = [&](unsigned char byte) {
    constexpr char kDigits[] = "0123456789abcdef";
    ((out += "\\x") += kDigits[byte >> 4]) += kDigits[byte & 0xF];
  };
  // The header has no increment because the step depends on what was read: one byte for ASCII or a
  // malformed byte, two for a C1 control, the sequence's length otherwise. Each path below has to
  // advance i, or the loop would not end.
  for (std::size_t i = 0; i < text.size();) {
    // char may be signed, and a byte such as 0xC3 would then compare as negative in the range
    // tests below.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (byte == '\t') {
        out += "\\t";
      } else if (byte == '\n') {
        out += "\\n";
      } else if (byte == '\r') {
        out += "\\r";
      } else if (byte < 0x20 || byte == 0x7F) {
        // The other control characters, among them ESC (0x1B), with which terminal control
        // sequences begin, and DEL (0x7F), which lies above the printable range.
        hex(byte);
      } else {
        // Escaping the backslash keeps quoted text unambiguous: a typed backslash followed by n
        // comes out as \\n, while a real newline comes out as \n. Without quote both read \n.
        if (quote && (byte == '\\' || byte == '"')) out += '\\';
        out += static_cast<char>(byte);
      }
      ++i;
      continue;
    }
    // A UTF-8 sequence (RFC 3629): its length from the lead byte, shortest
    // forms only, no surrogates; C1 controls (U+0080 to U+009F) escaped.
    const std::size_t length = byte >= 0xC2 && byte <= 0xDF   ? 2
                               : byte >= 0xE0 && byte <= 0xEF ? 3
                               : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                              : 0;
    // Length 0 marks a byte that cannot begin a sequence: a continuation byte (0x80 to 0xBF), 0xC0
    // and 0xC1, which could only start overlong forms, and 0xF5 and up. The size test comes before
    // any later byte is read, so a sequence cut off by the end of the text counts as invalid.
    bool valid = length != 0 && i + length <= text.size();
    // Continuation bytes have the form 10xxxxxx, which the mask 0xC0 checks. The loop stops at the
    // first one that fails.
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (valid && length > 2) {
      // Four lead bytes narrow the range of the second byte. After 0xE0 a value below 0xA0 would
      // be an overlong form, as would one below 0x90 after 0xF0; after 0xED a value above 0x9F
      // would be a surrogate (U+D800 and up), and after 0xF4 one above 0x8F would pass U+10FFFF.
      const auto second = static_cast<unsigned char>(text[i + 1]);
      valid = !(byte == 0xE0 && second < 0xA0) && !(byte == 0xED && second > 0x9F) &&
              !(byte == 0xF0 && second < 0x90) && !(byte == 0xF4 && second > 0x8F);
    }
    // U+0080 to U+009F are encoded as 0xC2 followed by 0x80 to 0x9F. They are well-formed UTF-8
    // and pass the tests above, yet some terminals act on them: U+009B, for one, introduces a
    // control sequence just as ESC [ does.
    const bool c1 = valid && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    // Only the lead byte is escaped, and the bytes after it are looked at afresh, so no readable
    // text is lost with it. E2 82 41 gives \xe2, then \x82, then a plain A.
    if (!valid) {
      hex(byte);
      ++i;
    } else if (c1) {
      // Both bytes are written, so U+009B reads \xc2\x9b, the bytes as they were given, not the
      // code point.
      hex(byte);
      hex(static_cast<unsigned char>(text[i + 1]));
      i += 2;
    } else {
      // A whole character is copied at once, so accented and non-Latin names stay readable in
      // messages.
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace

// Applying this twice gives the same text as once, because its escapes are printable ASCII and it
// leaves backslashes alone. runCommand depends on that: it passes whole messages through here,
// including parts that usageError or quotedInput have already escaped.
std::string printableText(std::string_view text) { return escaped(text, false); }

// For input repeated inside a message: a"b becomes "a\"b" with its outer quotes. Call it once for
// each piece of input, since a second pass would escape the backslashes and quotes that the first
// one added.
std::string quotedInput(std::string_view text) {
  // Appended in place: GCC 12 at -O3 takes "..." + std::string&& for an
  // overlapping copy (-Wrestrict, a false positive).
  std::string quoted(1, '"');
  quoted += escaped(text, true);
  quoted += '"';
  return quoted;
}

// Builds the message "ARGUMENT: why" and keeps the argument unescaped beside it, since runCommand
// looks up the option's origin in the config file by that text. Only the argument is escaped here;
// input that a caller puts into why should go through quotedInput first, so that the reader can
// see where it begins and ends.
CommandError usageError(std::string_view argument, std::string_view why) {
  return CommandError(kExitUsage, printableText(argument) + ": " + std::string(why),
                      std::string(argument));
}

// The span looks into the static table, so callers may keep it; nothing is copied.
std::span<const Subcommand> subcommands() noexcept { return kSubcommands; }

std::span<const OptionRule> globalOptions() noexcept { return kGlobalOptions; }

// Kept apart from the global options, so the argument parser is not given it through that table.
// runCommand matches --version in its own loop, ahead of the subcommand's name, and overallHelp
// adds its line separately.
const OptionRule kVersionOption{.name = "--version",
                                .help = "print the version and exit",
                                .manual = R"roff(Print the version and exit.)roff"};

// Puts together the usage line, the summary as a sentence, the list of operand values where the
// row has one, the row's own options, the global ones, and the exit statuses where the row tells
// them. The usage line comes from the row's operands, not from its synopsis.
std::string subcommandHelp(const Subcommand& command) {
  // The options go before a "--" that ends them (run's COMMAND follows it).
  std::string operands(command.operands);
  // The search includes the space after the dashes, so it finds the separator and not the start of
  // an option's name. For run it gives 6 in "EVENT -- COMMAND [ARGUMENT ...]", and the line
  // becomes "EVENT [OPTION ...] -- COMMAND [ARGUMENT ...]".
  std::size_t end = operands.find("-- ");
  // For watch the separator is at 1, behind a bracket; stepping back to 0 puts the options before
  // the bracket, giving "[OPTION ...] [-- COMMAND [ARGUMENT ...]]". The test of end > 0 keeps the
  // index from wrapping below zero.
  if (end != std::string::npos && end > 0 && operands[end - 1] == '[') --end;  // "[-- COMMAND]"
  if (end == std::string::npos) {
    // No separator: day has no operands and gets "[OPTION ...]" alone, while next gets "EVENT
    // [OPTION ...]". The leading space is left out in the first case because the usage line adds
    // one before the operands.
    operands += operands.empty() ? "[OPTION ...]" : " [OPTION ...]";
  } else {
    operands.insert(end, "[OPTION ...] ");
  }
  std::string usage = std::string("usage: solvane ").append(command.name) + " " + operands + "\n\n";
  std::string summary(command.summary);
  // The table's summaries begin in lower case for the overall list, and here one becomes a
  // sentence: "sleep until" turns into "Sleep until". The range test limits the change to ASCII
  // letters and guards against an empty summary.
  if (!summary.empty() && summary[0] >= 'a' && summary[0] <= 'z') summary[0] -= 'a' - 'A';
  std::string text = usage + summary + ".\n\n";
  // A function rather than a text, so the list is made only when the help is asked for; rows
  // without one, such as day, leave it null.
  if (command.operandValues) text += command.operandValues() + "\n";
  // Appended piece by piece: GCC 12 at -O3 takes `"literal" + std::string`
  // for an overlapping copy (a false -Wrestrict).
  text.append("options:\n")
      .append(optionLines(command.options))
      .append(optionLines(kGlobalOptions));
  if (!command.exitStatus.empty()) text.append("\n").append(command.exitStatus);
  return text;
}

// Runs one command line from arguments to exit status: global options are set aside, the
// subcommand is found, the arguments are parsed, the config file is applied, the operands are
// counted and the handler is called. Errors thrown on the way are caught here and become a message
// on err and a status, so handlers can simply throw a CommandError.
int runCommand(std::span<const std::string_view> arguments, std::function<solvane::Instant()> clock,
               std::FILE* out, std::FILE* err) {
  // Stays null until a name or the default is settled, and the catch block relies on that: an
  // unknown subcommand is answered with "Try 'solvane --help'", a later mistake with "Try 'solvane
  // next --help'".
  const Subcommand* command = nullptr;
  // Declared outside the try block so that the handler below can read it. It is still empty while
  // the arguments are parsed and the config file is applied.
  ParsedOptions given;  // the options as run, for the origin of a bad one
  try {
    // Global options may come before the subcommand's name: set them
    // aside, then find the name; none names the first row.
    std::vector<std::string_view> rest;
    std::size_t i = 0;
    for (; i < arguments.size(); ++i) {
      const std::string_view argument = arguments[i];
      // Answered wherever it stands among the leading global options, and whatever follows is not
      // looked at. A "--version" that stands as the value of --zone does not get here, since the
      // loop takes such a value together with its option.
      if (argument == "--version") {
        std::fprintf(out, "solvane %s\n", SOLVANE_COMMAND_VERSION);
        return kExitTrue;
      }
      // Not in --help: for the tests, not for people.
      if (argument == "--option-rules" && rest.empty() && i + 1 == arguments.size()) {
        std::fputs(optionRulesText().c_str(), out);
        return kExitTrue;
      }
      // Not in --help either: the manual page, the completion and the
      // tables of docs/command.md, written from the rules (Documents.h).
      if (argument == "--generate" && rest.empty() && i + 2 == arguments.size()) {
        // The argument count was checked just above, so i + 1 is within range. An unknown document
        // name is a usage error, not an empty output that a build step could take for a finished
        // file.
        const std::optional<std::string> document = generatedDocument(arguments[i + 1]);
        if (!document) throw usageError(arguments[i + 1], "not a document (man, bash, markdown)");
        std::fputs(document->c_str(), out);
        return kExitTrue;
      }
      // Only a lone --help gives the overall text. Beside other arguments it is an ordinary global
      // option and goes into rest: "--help next" prints the help of next, and "--zone UTC --help"
      // that of day.
      if (argument == "--help" && rest.empty() && i + 1 == arguments.size()) {
        std::fputs(overallHelp().c_str(), out);
        return kExitTrue;
      }
      // The loop ends at the first word that can name a subcommand, or at "--". A single-dash word
      // such as "-x" ends it too and is then reported as an unknown subcommand.
      if (!argument.starts_with("--") || argument == "--") break;
      // An option of the default subcommand's: no subcommand is named.
      if (!isGlobal(argument)) break;
      rest.push_back(argument);
      // The value has to move along with its option: in "--zone Europe/Paris next" the zone would
      // otherwise be taken for the subcommand's name. When the option is the last argument there
      // is no value to move, and the option is left to parseArguments on its own.
      if (globalTakesValue(argument) && i + 1 < arguments.size()) rest.push_back(arguments[++i]);
    }
    // The loop can stop at a word, at an option that is not global, at "--" or at the end of the
    // arguments. Only a word is looked up as a name; in the other cases the default runs and i
    // stays where it is, so that argument is still passed on.
    if (i < arguments.size() && !arguments[i].starts_with("--")) {
      command = findSubcommand(arguments[i]);
      if (!command) {
        std::string names;
        for (const Subcommand& row : kSubcommands) {
          names += (names.empty() ? "" : ", ") + std::string(row.name);
        }
        throw usageError(arguments[i], "unknown subcommand (" + names + "; see solvane --help)");
      }
      ++i;
    } else {
      // The default is the table's first row, so moving day from its place would change what a
      // plain "solvane" does.
      command = &kSubcommands.front();
    }
    // The rest follows the global options set aside earlier, so those parse as if they had been
    // written after the subcommand's name.
    for (; i < arguments.size(); ++i) rest.push_back(arguments[i]);

    // The subcommand's own rules come before the global ones, the same order in which its help
    // prints them.
    const std::array<std::span<const OptionRule>, 2> rules{command->options, kGlobalOptions};
    ParsedArguments parsed = parseArguments(rest, rules);
    // Help is answered before the config file is read and before the operands are counted, so
    // "solvane is --help" works without a PHASE and with a config file that has mistakes in it.
    if (parsed.options.has("--help")) {
      std::fputs(subcommandHelp(*command).c_str(), out);
      return kExitTrue;
    }
    applyConfigFile(*command, parsed);
    // The copy has to be taken at this point: after the config file's options are in, so that an
    // error can be traced to its line there, and before the options are moved into the invocation
    // below.
    given = parsed.options;
    // Counted as int because the limits are int and -1 is one of their values; against an unsigned
    // count, -1 would turn into a huge number.
    const int operands = static_cast<int>(parsed.operands.size());
    // Names what is missing as the usage line writes it: "solvane is" without an operand says
    // "PHASE: missing".
    const std::string what = command->operands.empty() ? "operand" : std::string(command->operands);
    if (operands < command->minOperands) throw usageError(what, "missing");
    // The operand at index maxOperands is the first one too many: for "next sunset dawn" the limit
    // is 1, and the message names "dawn". A negative limit skips the test, so the cast to an
    // unsigned index is reached only with 0 or more.
    if (command->maxOperands >= 0 && operands > command->maxOperands) {
      throw usageError(parsed.operands[static_cast<std::size_t>(command->maxOperands)],
                       "unexpected argument");
    }
    // The system's zone taken as UTC with a place given: answered, and said.
    if (!parsed.options.has("--zone") && parsed.options.has("--at")) {
      // Told on err while the command goes on, so that the output proper stays whole for a script.
      // Without --at the case is stricter: resolvePlaces throws a usage error for the same TZ when
      // the system's zone is wanted.
      if (const auto tz = unreadableTZ()) {
        std::fprintf(err, "solvane: TZ: cannot read the zone %s; the local times are UTC's\n",
                     quotedInput(*tz).c_str());
      }
    }
    // The options, operands and clock are moved, not copied, so parsed.options is not to be used
    // after this; the catch block reads given instead. The command is an entry of the static table
    // and outlives the call.
    Invocation invocation{
        *command, std::move(parsed.options), std::move(parsed.operands), std::move(clock), out,
        err,      parsed.operandsBeforeEnd};
    // The handler's return value becomes the exit status as it is, so a handler can answer 1 for
    // "no" without an error message.
    return command->run(invocation);
  } catch (const CommandError& error) {
    // Input quoted in the message is escaped where it is quoted; this
    // keeps anything else that came from outside (a zone's name, TZ) from
    // reaching the terminal raw. An option of the config file's is told by
    // its file and line.
    const std::optional<std::string> origin =
        error.argument().empty() ? std::nullopt : given.origin(error.argument());
    // With an origin the line reads "solvane: FILE:LINE: --offset: ...", without one "solvane:
    // --offset: ...". The texts are passed as %s arguments, not as the format, so a percent sign
    // in a user's input prints as itself.
    std::fprintf(err, "solvane: %s%s%s\n", printableText(origin.value_or("")).c_str(),
                 origin ? ": " : "", printableText(error.what()).c_str());
    // Only a usage error gets the hint; for other statuses the help would not tell the user
    // anything about the failure. The temporary string behind c_str() lives until the call to
    // fprintf has ended.
    if (error.status() == kExitUsage) {
      std::fprintf(err, "Try 'solvane %s%s--help'.\n",
                   command ? std::string(command->name).c_str() : "", command ? " " : "");
    }
    // The error carries its own status, so code deeper down chooses the exit status by what it
    // throws.
    return error.status();
  } catch (const std::exception& error) {
    // Any other standard exception, such as a failed allocation, also ends in status 2. Status 1
    // would read as an answer, "false" or "no such event", to a script that tests it.
    std::fprintf(err, "solvane: %s\n", printableText(error.what()).c_str());
    return kExitUsage;
  }
}

}  // namespace solvane::cli
