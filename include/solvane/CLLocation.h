// A place on the Earth at a moment in time.
#ifndef SOLVANE_CLLOCATION_H_
#define SOLVANE_CLLOCATION_H_

#include "solvane/Export.h"
#include "solvane/Instant.h"

namespace solvane {

// Latitude and longitude in degrees, north and east positive: latitude in
// [-90, 90] and longitude in [-180, 180] for a place on the Earth, though
// nothing here checks them.
struct CLLocationCoordinate2D {
  double latitude;
  double longitude;
};

// An immutable location record: a coordinate and the instant it belongs to.
// Values are taken as given, without a range check (NaN and infinities
// included). Copyable, and safe to read from any number of threads at once.
// Nothing here allocates or takes a lock.
class SOLVANE_API CLLocation {
 public:
  // A record at `latitude`, `longitude` (degrees) whose timestamp is the
  // moment of its creation, std::chrono::system_clock::now().
  CLLocation(double latitude, double longitude) noexcept;
  // A record at `coordinate` for the instant `timestamp`.
  CLLocation(CLLocationCoordinate2D coordinate, Instant timestamp) noexcept;

  // The coordinate and the timestamp, exactly as given.
  [[nodiscard]] CLLocationCoordinate2D coordinate() const noexcept;
  [[nodiscard]] Instant timestamp() const noexcept;

 private:
  CLLocationCoordinate2D coordinate_;
  Instant timestamp_;
};

}  // namespace solvane

#endif  // SOLVANE_CLLOCATION_H_
