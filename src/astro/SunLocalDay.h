// One local day at a site, and the sun's crossings and times in it.
#ifndef SOLVANE_SRC_ASTRO_SUNLOCALDAY_H_
#define SOLVANE_SRC_ASTRO_SUNLOCALDAY_H_

#include <algorithm>
#include <optional>

#include "astro/SunCrossings.h"
#include "astro/SunHourAngle.h"
#include "solvane/Sun.h"

namespace solvane::sun {

// What a day without an answer gives.
constexpr SunTimes kNoSunTimes{std::nullopt, std::nullopt, SunState::noAnswer};

// The times of a day's crossings: the first of each direction, or where
// there are none, whether the sun stays above or below `target`.
inline SunTimes timesOf(const Site& site, const astro::Crossings& crossings, double target,
                        double start) noexcept {
  return astro::timesOf<SunTimes>(crossings,
                                  [&] { return exactSinElevation(site, start) >= target; });
}

// One local day [start, end) at a site: its transits by the hour angle and
// its track and profile, each found on first use, so that only what the
// hour angle does not settle pays for the profile.
class LocalDayAt {
 public:
  LocalDayAt(const Site& site, double start, double end) noexcept
      : site_(site), start_(start), end_(end) {}

  const Site& site() const noexcept { return site_; }
  double start() const noexcept { return start_; }
  double end() const noexcept { return end_; }
  double mid() const noexcept { return 0.5 * (start_ + end_); }

  // The table's place about the day's middle as quadratics, shared by the
  // elevations; nullptr outside the table.
  const sun::TableQuadratic* middle() noexcept {
    if (!middleKnown_) {
      const double t = mid();
      if (t >= sun::tableFirstSecond() && t < sun::tableEndSecond()) {
        middle_ = sun::tableQuadratic(t);
      }
      middleKnown_ = true;
    }
    return middle_ ? &*middle_ : nullptr;
  }

  const Track& track() noexcept {
    build();
    return *track_;
  }
  const Profile& profile() noexcept {
    build();
    return profile_;
  }

  // The first upper or lower transit in the day, NaN when there is none.
  double transit(bool upper) noexcept {
    const std::optional<double> t = quickTransit(upper);
    return t ? *t : firstTransit(track(), profile(), upper, start_, end_);
  }

  // Whether `target` lies beyond the elevations of the whole day: the day's
  // extremes lie at its ends or within a few seconds of its transits, where
  // the elevation differs from the transit's by less than kExtremeMargin
  // (the declination's change over those seconds, with cos phi cos delta
  // at least 0.05). nullopt when that cannot be told without the profile.
  std::optional<SunState> outOfReach(double target) noexcept {
    constexpr double kExtremeMargin = 1e-6;  // in sin h
    const std::optional<double> upper = quickTransit(true), lower = quickTransit(false);
    // Both in the day: its extremes lie near them or at its ends.
    if (!upper || !lower || std::isnan(*upper) || std::isnan(*lower)) return std::nullopt;
    const double noon = *upper, midnight = *lower;
    // Each the day's only one of its kind.
    const double margin = dayEdgeMargin(start_, end_);
    for (const double t : {noon, midnight}) {
      if (!(t >= start_ + margin && t <= end_ - margin)) return std::nullopt;
    }
    const sun::TablePlace atNoon = sun::tablePlace(noon);
    if (!(site_.cosLatitude * atNoon.cosDeclination > 0.05)) return std::nullopt;
    const double atStart = exactSinElevation(site_, start_);
    const double atEnd = exactSinElevation(site_, end_);
    const double highest = std::max({atStart, atEnd, exactSinElevation(site_, noon)});
    const double lowest = std::min({atStart, atEnd, exactSinElevation(site_, midnight)});
    if (target > highest + kExtremeMargin) return SunState::alwaysBelow;
    if (target < lowest - kExtremeMargin) return SunState::alwaysAbove;
    return std::nullopt;
  }

 private:
  // nullopt when the hour angle does not settle it, NaN for none.
  std::optional<double> quickTransit(bool upper) noexcept {
    std::optional<double>& t = upper ? noon_ : midnight_;
    bool& known = upper ? noonKnown_ : midnightKnown_;
    if (!known) {
      t = transitByHourAngle(site_, upper, start_, end_);
      known = true;
    }
    return t;
  }

  void build() noexcept {
    if (track_) return;
    track_.emplace(site_, start_, motionAt(start_), end_, motionAt(end_));
    buildProfile(*track_, start_, end_, profile_);
  }

  Site site_;
  double start_, end_;
  std::optional<double> noon_, midnight_;
  std::optional<sun::TableQuadratic> middle_;
  bool middleKnown_ = false;
  bool noonKnown_ = false, midnightKnown_ = false;
  std::optional<Track> track_;
  Profile profile_;
};

// Every crossing of `target` in the day: by the hour angle where that
// settles them, none where the target is out of the day's reach, otherwise
// from the day's profile.
// Into `result`, in place.
void dayCrossings(LocalDayAt& day, double target, astro::Crossings& result) noexcept;

SunTimes dayTimes(LocalDayAt& day, double target) noexcept;

}  // namespace solvane::sun

#endif  // SOLVANE_SRC_ASTRO_SUNLOCALDAY_H_
