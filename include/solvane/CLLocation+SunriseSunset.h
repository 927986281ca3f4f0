// Sunrise, sunset and other sun events for a location record, by the
// sunrise/sunset algorithm of the Almanac for Computers (U.S. Naval
// Observatory, 1990).
#ifndef SOLVANE_CLLOCATION_SUNRISESUNSET_H_
#define SOLVANE_CLLOCATION_SUNRISESUNSET_H_

#include <cstdint>
#include <optional>

#include "solvane/CLLocation.h"
#include "solvane/Export.h"
#include "solvane/Instant.h"

namespace solvane {

// The instant at which the sun's centre passes `zenith` while rising
// (`sunEvent` 0) or setting (any other value), on the calendar day of the
// location's timestamp in the process's default time zone
// (NSTimeZone::defaultTimeZone(), read once per call).
//
// `zenith` is in degrees from the point overhead: 90 is the geometric
// horizon; published sunrise and sunset times refer to the sun's upper limb
// with standard refraction, zenith 90.8333; civil, nautical and astronomical
// twilight are 96, 102 and 108. The coordinate is in degrees, north and east
// positive, used as given, with no range check.
//
// The result lies on that local day, in whole seconds (the almanac's local
// hour truncated to the second). It is converted with the zone's offset at
// the timestamp; on a day when the offset changes, an event on the other
// side of the change is converted again with the offset in force at it. A
// local time skipped by a change is taken with the offset before it; a
// repeated one gives its first instant. The almanac's method is within about
// two minutes of published times at ordinary latitudes, less close where the
// sun only grazes the zenith asked for.
//
// nullopt when
//   - the sun does not pass that zenith that day (polar day or night);
//   - the latitude, longitude or zenith is not finite;
//   - the instant falls outside std::chrono::system_clock's range (about
//     292 years either side of 1970).
//
// Thread-safe and reentrant: reads the default zone and the zone's table of
// offsets, which never change, and no other state; takes no lock and
// allocates nothing between 1900 and 2100 (outside those years the zone's
// offsets come from cctz's own lookup). Well under a microsecond.
[[nodiscard]] SOLVANE_API std::optional<Instant> dateForSunEvent(const CLLocation& location,
                                                                 std::int32_t sunEvent,
                                                                 double zenith) noexcept;

// The four events below are dateForSunEvent() at a fixed zenith, with its
// day, units, absent answers and cost.

// Rising at zenith 90.0: the sun's centre on the geometric horizon, a few
// minutes after the published sunrise (zenith 90.8333; about three minutes
// at middle latitudes).
[[nodiscard]] SOLVANE_API std::optional<Instant> sunriseDate(const CLLocation& location) noexcept;
// Setting at zenith 90.0, a few minutes before the published sunset.
[[nodiscard]] SOLVANE_API std::optional<Instant> sunsetDate(const CLLocation& location) noexcept;
// Rising at zenith 83.0: the sun 7 degrees above the horizon, so this falls
// after sunriseDate(), not before it; nullopt on days the sun stays below 7
// degrees (a winter day near the polar circles) or above it.
[[nodiscard]] SOLVANE_API std::optional<Instant> dawnDate(const CLLocation& location) noexcept;
// Setting at zenith 83.0: the sun 7 degrees above the horizon, before
// sunsetDate(); nullopt as for dawnDate().
[[nodiscard]] SOLVANE_API std::optional<Instant> duskDate(const CLLocation& location) noexcept;

}  // namespace solvane

#endif  // SOLVANE_CLLOCATION_SUNRISESUNSET_H_
