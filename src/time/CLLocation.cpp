/*
 * Pairs a coordinate with an instant, both kept as given and returned by value. Without a
 * timestamp, construction delegates with the system clock's current time.
 */
#include "solvane/CLLocation.h"

namespace solvane {

CLLocation::CLLocation(double latitude, double longitude) noexcept
    : CLLocation({latitude, longitude}, std::chrono::system_clock::now()) {}

CLLocation::CLLocation(CLLocationCoordinate2D coordinate, Instant timestamp) noexcept
    : coordinate_(coordinate), timestamp_(timestamp) {}

CLLocationCoordinate2D CLLocation::coordinate() const noexcept { return coordinate_; }

Instant CLLocation::timestamp() const noexcept { return timestamp_; }

}  // namespace solvane
