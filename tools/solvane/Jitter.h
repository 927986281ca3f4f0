// --jitter: each occurrence of an event moved by a pseudo-random amount
// within a bound, so that lights do not switch at the same minute every
// day, yet the same for one event on one local day at one place in every
// process: next, wait, run, watch and calendar agree, and a run restarted
// keeps its instants.
#ifndef SOLVANE_TOOLS_JITTER_H_
#define SOLVANE_TOOLS_JITTER_H_

#include <solvane/CLLocation.h>

#include <chrono>
#include <string>
#include <string_view>

#include "Options.h"

namespace solvane::cli {

struct EventKind;

inline constexpr OptionRule kJitterOption{
    .name = "--jitter",
    .value = "DURATION",
    .help =
        "move each instant by up to \u00B1DURATION, alike for an event, day and place in every run",
    .defaultValue = "0",
    .manual = R"roff(Move each instant by a pseudo-random amount within \(+-DURATION (at most
12 hours; default 0), after the offset and before the clamp: lights that do
not switch at the same minute every day.
The amount comes from a fixed hash of the event, its local day and the
place, never from a clock, so that
.BR next ,
.BR wait ,
.BR run ,
.BR watch ,
.B state
and
.B calendar
give the same instant for one event, day and place in every run.
.B \-\-json
holds it as
.BR jitter_seconds .)roff"};

// The largest --jitter: half a day, so that an event keeps its day.
inline constexpr std::chrono::seconds kMaxJitter{12 * 3600};

// --jitter's bound, 0 when absent; throws a usage error for a bad one (a
// duration as --grace takes it, at most 12 hours).
std::chrono::seconds jitterFromOptions(const ParsedOptions& options);

// The name an event's jitter is drawn for: its name ("sunset"), or for a
// crossing of --elevation its elevation and direction ("elevation 3.5
// rising").
std::string jitterKey(const EventKind& event);

// The amount `key`'s event on the local day `day` at `place` is moved by: a
// whole number of seconds in [-bound, bound], from a fixed hash of the key,
// the date (YYYY-MM-DD) and the coordinate (to 1e-6 degree): 64-bit FNV-1a
// of their text, then splitmix64's finaliser (Steele, Lea and Flood,
// "Fast splittable pseudorandom number generators", 2014) to spread its
// bits. No clock, no seed: the same on every machine and in every run.
// 0 for a bound of 0 or less.
std::chrono::seconds jitterOf(std::string_view key, std::chrono::year_month_day day,
                              CLLocationCoordinate2D place, std::chrono::seconds bound) noexcept;

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_JITTER_H_
