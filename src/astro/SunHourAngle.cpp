#include "astro/SunHourAngle.h"

#include <algorithm>

namespace solvane::sun {

namespace {

// `start` (kFromStart) stands in for the table and the arc cosine in the
// first step; a template, so that neither form carries the other's tests.
template <bool kFromStart>
double crossingFrom(const Site& site, double target, double guess, bool rising,
                    const CrossingStart* start) noexcept {
  constexpr int kMaxSteps = 8;
  double t = guess;
  {
    // A first step on the hour angle from the table's place alone, at the
    // mean rate: a guess minutes off comes within a fraction of a second,
    // where Newton's method settles it in one step.
    if (!(t >= sun::tableFirstSecond() && t < sun::tableEndSecond())) return astro::kNaN;
    sun::TablePlace p;
    if constexpr (kFromStart) {
      p = sun::placeFrom(start->place, t - start->time);
    } else {
      p = sun::tablePlace(t);
    }
    const double denominator = site.cosLatitude * p.cosDeclination;
    if (!(denominator > 0.05)) return astro::kNaN;
    const double cosH0 = (target - site.sinLatitude * p.sinDeclination) / denominator;
    if (!(std::fabs(cosH0) <= kMaxCosHourAngle)) return astro::kNaN;
    double h0;
    if constexpr (kFromStart) {
      // acos by its Taylor series about the start's, to the second order:
      // d acos c / dc = -1 / sin h0, d^2 acos c / dc^2 = -cos h0 / sin^3 h0.
      // The third-order term is at most 28 dc^3 where |cos H0| <= 0.9: below
      // 3e-5 rad (0.4 s) for the dc of 0.01 that half a day brings at middle
      // latitudes. Newton's method takes what is left, with a step more
      // where that is more.
      const double dc = cosH0 - start->cosH0;
      const double perSine = 1.0 / start->sinH0;
      h0 = start->h0 - dc * perSine * (1.0 + 0.5 * start->cosH0 * dc * perSine * perSine);
    } else {
      h0 = astro::arcCosine(cosH0);
    }
    const double toward = rising ? -h0 : h0;
    t += astro::withinHalfTurn(toward - (p.hourAngle + site.longitude)) / kSolarRate;
  }
  // Newton's method on sin h from the table with its rates, a step by the
  // hour angle where Newton's would go the wrong way or far; the step below
  // astro::kHourAngleCrossingTolerance the last.
  const auto stepAt = [&](double at) {
    if (!(at >= sun::tableFirstSecond() && at < sun::tableEndSecond())) {
      return astro::kGiveUp;
    }
    const sun::TableMotion m = sun::tableMotion(at);
    const double denominator = site.cosLatitude * m.at.cosDeclination;
    if (!(denominator > 0.05)) return astro::kGiveUp;
    const double cosH0 = (target - site.sinLatitude * m.at.sinDeclination) / denominator;
    if (!(std::fabs(cosH0) <= kMaxCosHourAngle)) return astro::kGiveUp;
    const double hourAngle = m.at.hourAngle + site.longitude;
    const astro::SinCos h = astro::sinCos(hourAngle);
    // sin h and its rate: sin phi sin delta + cos phi cos delta cos H.
    const double cosDeclinationRate =
        -m.at.sinDeclination * m.sinDeclinationRate / m.at.cosDeclination;
    const double sinElevation =
        site.sinLatitude * m.at.sinDeclination + site.cosLatitude * (m.at.cosDeclination * h.cos);
    const double rate = site.sinLatitude * m.sinDeclinationRate +
                        site.cosLatitude * (cosDeclinationRate * h.cos -
                                            m.at.cosDeclination * h.sin * m.hourAngleRate);
    double step = -(sinElevation - target) / rate;
    if (!((rate > 0) == rising) || !(std::fabs(step) < astro::kHourAngleNewtonReach)) {
      // Toward the hour angle of the crossing, within half a turn.
      const double h0 = astro::arcCosine(cosH0);
      const double toward = rising ? -h0 : h0;
      step = astro::withinHalfTurn(toward - hourAngle) / m.hourAngleRate;
    } else if (std::fabs(step) < astro::kHourAngleCrossingTolerance) {
      return astro::Step{step, true};
    }
    // Not settled: no farther than kHourAngleSearchReach from the guess.
    if (!(std::fabs(at + step - guess) <= astro::kHourAngleSearchReach)) {
      return astro::kGiveUp;
    }
    return astro::Step{step};
  };
  const astro::Settled end = astro::iterate(stepAt, t, kMaxSteps);
  return end.settled ? end.t : astro::kNaN;
}

// The upper (H = 0) or lower (H = 180 degrees) transit nearest `guess` by
// fixed-point steps on the hour angle at its mean rate. NaN outside the
// table.
double transitNear(const Site& site, bool upper, double guess) noexcept {
  constexpr int kMaxSteps = 6;
  const auto stepAt = [&](double t) {
    if (!(t >= sun::tableFirstSecond() && t < sun::tableEndSecond())) {
      return astro::kGiveUp;
    }
    const double hourAngle = sun::tableHourAngle(t) + site.longitude;
    return astro::stepWithin(
        -astro::withinHalfTurn(hourAngle - (upper ? 0.0 : astro::kPi)) / kSolarRate,
        astro::kTransitTolerance);
  };
  const astro::Settled end = astro::iterate(stepAt, guess, kMaxSteps);
  return end.settled ? end.t : astro::kNaN;
}

}  // namespace

[[gnu::noinline]] double crossingNear(const Site& site, double target, double guess,
                                      bool rising) noexcept {
  return crossingFrom<false>(site, target, guess, rising, nullptr);
}

[[gnu::noinline]] double crossingNear(const Site& site, double target, double guess, bool rising,
                                      const CrossingStart& start) noexcept {
  return crossingFrom<true>(site, target, guess, rising, &start);
}

bool crossingsByHourAngle(const Site& site, double target, double start, double end, double mid,
                          const sun::TableQuadratic& middle, astro::Crossings& result) noexcept {
  const sun::TablePlace sun = sun::placeFrom(middle, 0.0);
  const double denominator = site.cosLatitude * sun.cosDeclination;
  if (!(denominator > 0.05)) return false;
  const double cosH0 = (target - site.sinLatitude * sun.sinDeclination) / denominator;
  if (!(std::fabs(cosH0) <= kMaxCosHourAngle)) return false;
  const double h0 = astro::arcCosine(cosH0);
  const CrossingStart fromMiddle{middle, mid, cosH0, std::sqrt((1.0 - cosH0) * (1.0 + cosH0)), h0};
  const double hourAngle = sun.hourAngle + site.longitude;
  const double margin = dayEdgeMargin(start, end);
  result.count = 0;
  auto keep = [&](double t, bool rising) {
    if (t >= start && t < end) result.at[result.count++] = astro::Crossing{t, rising};
  };
  for (const bool rising : {true, false}) {
    const double toward = rising ? -h0 : h0;
    const double guess = mid + astro::withinHalfTurn(toward - hourAngle) / kSolarRate;
    const double t = crossingNear(site, target, guess, rising, fromMiddle);
    if (std::isnan(t)) return false;
    keep(t, rising);
    for (const double side : {-1.0, 1.0}) {
      // The neighbour toward an end that t lies near.
      if (side < 0 ? end - t >= margin : t - start >= margin) continue;
      const double neighbour = crossingNear(site, target, t + side * astro::kSecondsPerDay, rising);
      if (std::isnan(neighbour)) return false;
      keep(neighbour, rising);
    }
  }
  std::sort(result.at, result.at + result.count,
            [](const astro::Crossing& a, const astro::Crossing& b) { return a.t < b.t; });
  return true;
}

std::optional<double> transitByHourAngle(const Site& site, bool upper, double start,
                                         double end) noexcept {
  const double t = transitNear(site, upper, 0.5 * (start + end));
  if (std::isnan(t)) return std::nullopt;
  const double margin = dayEdgeMargin(start, end);
  double first = t >= start && t < end ? t : astro::kNaN;
  for (const double side : {-1.0, 1.0}) {
    if (side < 0 ? end - t >= margin : t - start >= margin) continue;
    const double neighbour = transitNear(site, upper, t + side * astro::kSecondsPerDay);
    if (std::isnan(neighbour)) return std::nullopt;
    if (neighbour >= start && neighbour < end && !(neighbour >= first)) first = neighbour;
  }
  return first;
}

}  // namespace solvane::sun
