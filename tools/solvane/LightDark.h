// Light and dark as a desktop keeps them, for solvane watch and solvane
// state: two states, each begun by an event of the table (by default light
// at sunrise, dark at sunset), or light exactly while the sun's centre is
// above an elevation; the state at an instant, when it began and when it
// ends.
#ifndef SOLVANE_TOOLS_LIGHTDARK_H_
#define SOLVANE_TOOLS_LIGHTDARK_H_

#include <solvane/CLLocation.h>
#include <solvane/NSTimeZone.h>

#include <chrono>
#include <optional>
#include <string>

#include "Command.h"
#include "Events.h"
#include "Options.h"
#include "TimeText.h"

namespace solvane::cli {

enum class LightState { light, dark };

// "light" or "dark".
const char* lightStateName(LightState state) noexcept;

// What begins each state.
struct StateRule {
  EventKind light;  // the event that begins light
  EventKind dark;   // the event that begins dark
  // --elevation: both are its crossings, and with none within the span
  // searched the state is the sun's side of it.
  std::optional<double> elevation;
  // --jitter: each event moved as run moves it (jitterOf, by the event,
  // its local day and the place), so that watch, state, next and run agree.
  std::chrono::seconds jitter{0};
};

struct StateSpan {
  LightState state;
  // The change that began the state and the one that ends it; nullopt when
  // there is none within the span searched (400 days either side).
  std::optional<Instant> since, until;
};

// The options of watch and state that name the rule.
inline constexpr OptionRule kLightOption{.name = "--light",
                                         .value = "EVENT",
                                         .help = "the event that begins light",
                                         .defaultValue = "sunrise",
                                         .manual = R"roff(The event that begins light (default
.BR sunrise ):
any of
.BR EVENTS .)roff",
                                         .completion = ValueCompletion::listed};
inline constexpr OptionRule kDarkOption{.name = "--dark",
                                        .value = "EVENT",
                                        .help = "the event that begins dark",
                                        .defaultValue = "sunset",
                                        .manual = R"roff(The event that begins dark (default
.BR sunset ).
Another event of a state (a second sunrise before any sunset) changes
nothing.)roff",
                                        .completion = ValueCompletion::listed};
inline constexpr OptionRule kStateElevationOption{
    .name = "--elevation",
    .value = "DEG",
    .help = "instead of --light and --dark: light while the sun's centre is above DEG degrees",
    .manual = R"roff(Instead: light exactly while the sun's centre is above
.I DEG
degrees (its true elevation, as for
.BR next ),
dark the rest.)roff"};

// The rule the options name: --light and --dark (sunrise and sunset for
// the one not given), or --elevation DEG, and --jitter. Throws a usage
// error for an unknown event, one event for both states, a bad elevation,
// --elevation with --light or --dark, or a bad --jitter.
StateRule stateRuleFromOptions(const ParsedOptions& options);

// The state at `place` at `when`: the one whose event came last, at or
// before `when`; since, the first event of that state after the other's
// last one (a state's event again in the same state changes nothing);
// until, the other's next event after `when`. The events searched back
// over 2 days, then 8, 40 and 400. When neither event happened within 400
// days either side: for crossings of the sun's elevation, the sun's side
// of the light event's elevation (its polar day or night), with no since
// and until; otherwise nullopt, no state to tell. `zone` is the zone of
// the local days, for the events defined by them.
std::optional<StateSpan> stateAt(const StateRule& rule, CLLocationCoordinate2D place,
                                 const NSTimeZone& zone, Instant when);

// "sunrise and sunset", "elevation 3.5": the rule in messages.
std::string stateRuleName(const StateRule& rule);

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_LIGHTDARK_H_
