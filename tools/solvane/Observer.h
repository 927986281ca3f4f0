// Where the sun is watched from and by whose clock: what the calendar and the
// chart are written for, made from the Place the command resolves.
#ifndef SOLVANE_TOOLS_OBSERVER_H_
#define SOLVANE_TOOLS_OBSERVER_H_

#include <solvane/CLLocation.h>
#include <solvane/NSTimeZone.h>
#include <solvane/Observer.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Options.h"
#include "Place.h"
#include "TimeText.h"

namespace solvane::cli {

struct Observer {
  CLLocationCoordinate2D coordinate;  // degrees, north and east positive
  const NSTimeZone* zone;             // of the local days and clock times; never null
  // UTF-8, for titles: "Longyearbyen, Svalbard & Jan Mayen" (the zone.tab
  // zone's city and country), or --at's coordinate "60.3900° N 5.3200° E".
  std::string placeName;
  // The same without the country, for the title of each event, where two
  // places of one calendar must differ at a glance: "Longyearbyen", or the
  // coordinate.
  std::string shortName;
};

// The observer of `place`; throws the usage error of requireCoordinate when
// it has no coordinate.
Observer observerOf(const Place& place);

// Seconds of the local clock at `instant` since the midnight that starts
// `day`: 86400 at the next midnight; past it, or short of it, on a day of 25
// or 23 hours.
double localClockSeconds(Instant instant, std::chrono::year_month_day day,
                         const NSTimeZone& zone) noexcept;

// The observer the command line describes (--height, --horizon,
// --temperature, --pressure; docs/sun.md's conventions), for the sunrise,
// sunset, moonrise and moonset of every subcommand, and --apparent for the
// elevations it prints. One for the process: readSeenFrom sets it once the
// options are parsed; the default observer until then.
struct SeenFrom {
  solvane::Observer observer;
  std::vector<HorizonPoint> skyline;  // observer.horizon points into it
  bool apparent = false;
  bool isDefault = true;  // no option given: the calls without an observer
};

// Reads the options into the command's SeenFrom; a usage error naming the
// option for a value out of range or a --horizon FILE that cannot be read
// or holds no azimuth,elevation row. A FILE's rows are two numbers split by
// a comma, a semicolon, blanks or a tab; other lines are skipped. PVGIS's
// horizon output (a header with H_hor) counts azimuths from the south
// through the west, and is turned to north through east.
void readSeenFrom(const ParsedOptions& options);
const SeenFrom& seenFrom() noexcept;

// The years the sun API answers for (Sun.h): 1800 through 2200.
inline constexpr std::chrono::year kFirstSunYear = kFirstSupportedDate.year(),
                                   kLastSunYear = kLastSupportedDate.year();

// A year of those, as digits alone ("2026"); nullopt for anything else.
std::optional<std::chrono::year> parseSunYear(std::string_view text) noexcept;

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_OBSERVER_H_
