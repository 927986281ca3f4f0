// Sunrise, sunset and other sun events for a location record, by the
// sunrise/sunset algorithm of the Almanac for Computers (U.S. Naval
// Observatory, 1990).
#ifndef SOLVANE_CLLOCATION_SUNRISESUNSET_H_
#define SOLVANE_CLLOCATION_SUNRISESUNSET_H_

#include <chrono>
#include <cstdint>
#include <optional>

#include "solvane/CLLocation.h"
#include "solvane/Export.h"

namespace solvane {

// The instant at which the sun's centre passes `zenith` (degrees from the
// point overhead; 90 is the geometric horizon) while rising (`sunEvent` 0) or
// setting (any other value), on the calendar day of the location's timestamp
// in the process's default time zone (NSTimeZone::defaultTimeZone()). The
// result lies on that day in that zone. nullopt when the sun does not reach
// that zenith that day (polar day or night), or when the latitude, longitude
// or zenith is not finite.
//
// Published sunrise and sunset times refer to the sun's upper limb with
// standard refraction, zenith 90.8333; civil twilight is zenith 96.
[[nodiscard]] SOLVANE_API std::optional<std::chrono::system_clock::time_point> dateForSunEvent(
    const CLLocation& location, std::int32_t sunEvent, double zenith) noexcept;

// Rising at zenith 90.0: the sun's centre on the geometric horizon.
[[nodiscard]] SOLVANE_API std::optional<std::chrono::system_clock::time_point> sunriseDate(
    const CLLocation& location) noexcept;
// Setting at zenith 90.0.
[[nodiscard]] SOLVANE_API std::optional<std::chrono::system_clock::time_point> sunsetDate(
    const CLLocation& location) noexcept;
// Rising at zenith 83.0: the sun 7 degrees above the horizon, so this falls
// after sunriseDate(), not before it.
[[nodiscard]] SOLVANE_API std::optional<std::chrono::system_clock::time_point> dawnDate(
    const CLLocation& location) noexcept;
// Setting at zenith 83.0: the sun 7 degrees above the horizon, before
// sunsetDate().
[[nodiscard]] SOLVANE_API std::optional<std::chrono::system_clock::time_point> duskDate(
    const CLLocation& location) noexcept;

}  // namespace solvane

#endif  // SOLVANE_CLLOCATION_SUNRISESUNSET_H_
