// The moon's apparent place by Meeus, Astronomical Algorithms (2nd ed.,
// 1998), chapter 47. Built with -ffp-contract=off, as the sun's files, so
// that every build rounds alike.
#include "astro/LunarSeries.h"

#include "astro/Maths.h"

#include <array>
#include <cstddef>
#include <utility>

namespace solvane::moon {

namespace {

using astro::kRadiansPerDegree;

// One periodic term of Table 47.A: the multiples of D, M, M', F in its
// argument, and its coefficients in longitude (sin, 1e-6 degree) and
// distance (cos, 1e-3 km).
struct LongitudeDistanceTerm {
  signed char d, m, mPrime, f;
  double longitude, distance;
};

// One term of Table 47.B: the multiples, and the coefficient in latitude
// (sin, 1e-6 degree).
struct LatitudeTerm {
  signed char d, m, mPrime, f;
  double latitude;
};

// Meeus Table 47.A, the periodic terms for the longitude (sum l) and the
// distance (sum r) of the moon, from ELP-2000/82; the last row is the one
// his errata add (2D - M' - 2F, distance 8752).
constexpr LongitudeDistanceTerm kTable47A[] = {
    {0, 0, 1, 0, 6288774, -20905355},
    {2, 0, -1, 0, 1274027, -3699111},
    {2, 0, 0, 0, 658314, -2955968},
    {0, 0, 2, 0, 213618, -569925},
    {0, 1, 0, 0, -185116, 48888},
    {0, 0, 0, 2, -114332, -3149},
    {2, 0, -2, 0, 58793, 246158},
    {2, -1, -1, 0, 57066, -152138},
    {2, 0, 1, 0, 53322, -170733},
    {2, -1, 0, 0, 45758, -204586},
    {0, 1, -1, 0, -40923, -129620},
    {1, 0, 0, 0, -34720, 108743},
    {0, 1, 1, 0, -30383, 104755},
    {2, 0, 0, -2, 15327, 10321},
    {0, 0, 1, 2, -12528, 0},
    {0, 0, 1, -2, 10980, 79661},
    {4, 0, -1, 0, 10675, -34782},
    {0, 0, 3, 0, 10034, -23210},
    {4, 0, -2, 0, 8548, -21636},
    {2, 1, -1, 0, -7888, 24208},
    {2, 1, 0, 0, -6766, 30824},
    {1, 0, -1, 0, -5163, -8379},
    {1, 1, 0, 0, 4987, -16675},
    {2, -1, 1, 0, 4036, -12831},
    {2, 0, 2, 0, 3994, -10445},
    {4, 0, 0, 0, 3861, -11650},
    {2, 0, -3, 0, 3665, 14403},
    {0, 1, -2, 0, -2689, -7003},
    {2, 0, -1, 2, -2602, 0},
    {2, -1, -2, 0, 2390, 10056},
    {1, 0, 1, 0, -2348, 6322},
    {2, -2, 0, 0, 2236, -9884},
    {0, 1, 2, 0, -2120, 5751},
    {0, 2, 0, 0, -2069, 0},
    {2, -2, -1, 0, 2048, -4950},
    {2, 0, 1, -2, -1773, 4130},
    {2, 0, 0, 2, -1595, 0},
    {4, -1, -1, 0, 1215, -3958},
    {0, 0, 2, 2, -1110, 0},
    {3, 0, -1, 0, -892, 3258},
    {2, 1, 1, 0, -810, 2616},
    {4, -1, -2, 0, 759, -1897},
    {0, 2, -1, 0, -713, -2117},
    {2, 2, -1, 0, -700, 2354},
    {2, 1, -2, 0, 691, 0},
    {2, -1, 0, -2, 596, 0},
    {4, 0, 1, 0, 549, -1423},
    {0, 0, 4, 0, 537, -1117},
    {4, -1, 0, 0, 520, -1571},
    {1, 0, -2, 0, -487, -1739},
    {2, 1, 0, -2, -399, 0},
    {0, 0, 2, -2, -381, -4421},
    {1, 1, 1, 0, 351, 0},
    {3, 0, -2, 0, -340, 0},
    {4, 0, -3, 0, 330, 0},
    {2, -1, 2, 0, 327, 0},
    {0, 2, 1, 0, -323, 1165},
    {1, 1, -1, 0, 299, 0},
    {2, 0, 3, 0, 294, 0},
    {2, 0, -1, -2, 0, 8752},
};

// Meeus Table 47.B, the periodic terms for the latitude (sum b).
constexpr LatitudeTerm kTable47B[] = {
    {0, 0, 0, 1, 5128122}, {0, 0, 1, 1, 280602},  {0, 0, 1, -1, 277693}, {2, 0, 0, -1, 173237},
    {2, 0, -1, 1, 55413},  {2, 0, -1, -1, 46271}, {2, 0, 0, 1, 32573},   {0, 0, 2, 1, 17198},
    {2, 0, 1, -1, 9266},   {0, 0, 2, -1, 8822},   {2, -1, 0, -1, 8216},  {2, 0, -2, -1, 4324},
    {2, 0, 1, 1, 4200},    {2, 1, 0, -1, -3359},  {2, -1, -1, 1, 2463},  {2, -1, 0, 1, 2211},
    {2, -1, -1, -1, 2065}, {0, 1, -1, -1, -1870}, {4, 0, -1, -1, 1828},  {0, 1, 0, 1, -1794},
    {0, 0, 0, 3, -1749},   {0, 1, -1, 1, -1565},  {1, 0, 0, 1, -1491},   {0, 1, 1, 1, -1475},
    {0, 1, 1, -1, -1410},  {0, 1, 0, -1, -1344},  {1, 0, 0, -1, -1335},  {0, 0, 3, 1, 1107},
    {4, 0, 0, -1, 1021},   {4, 0, -1, 1, 833},    {0, 0, 1, -3, 777},    {4, 0, -2, 1, 671},
    {2, 0, 0, -3, 607},    {2, 0, 2, -1, 596},    {2, -1, 1, -1, 491},   {2, 0, -2, 1, -451},
    {0, 0, 3, -1, 439},    {2, 0, 2, 1, 422},     {2, 0, -3, -1, 421},   {2, 1, -1, 1, -366},
    {2, 1, 0, 1, -351},    {4, 0, 0, 1, 331},     {2, -1, 1, 1, 315},    {2, -2, 0, -1, 302},
    {0, 0, 1, 3, -283},    {2, 1, 1, -1, -229},   {1, 1, 0, -1, 223},    {1, 1, 0, 1, 223},
    {0, 1, -2, -1, -220},  {2, 1, -1, -1, -220},  {1, 0, 1, 1, -185},    {2, -1, -2, -1, 181},
    {0, 1, 2, 1, -177},    {4, 0, -2, -1, 176},   {4, -1, -1, -1, 166},  {1, 0, 1, -1, -164},
    {4, 0, 1, -1, 132},    {1, 0, -1, -1, -119},  {4, -1, 0, -1, 115},   {2, -2, 0, 1, 107},
};

using astro::conjugate;
using astro::Pair;
using astro::pairOf;
using astro::phasorsOf;
using astro::splat;
using astro::swapped;
using astro::times;
using astro::TwoPhasors;

// The tables regrouped, once, where they are compiled. A term's argument
// is (j D + k M) + (l M' + n F): its phasor the product of a group's
// P = e^(i (j D + k M)) and a companion's Q = e^(i (l M' + n F)). A group's
// terms are summed against their companions first, sum c Q, and each group
// then costs one product with its P. A companion and its conjugate share
// one entry: c+ Q + c- conj(Q) = ((c+ + c-) cos, (c+ - c-) sin) lane by lane,
// so that a pair of terms (l, n) and (-l, -n) costs what one does. 13
// groups and 20 companions hold the 120 terms in 86 entries.
struct Group {
  int d, m;
};
struct Companion {
  int mPrime, f;  // mPrime > 0, or mPrime == 0 and f >= 0
};

constexpr int kMaxGroups = 16, kMaxCompanions = 24;

struct Layout {
  Group groups[kMaxGroups] = {};
  int groupCount = 0;
  Companion companions[kMaxCompanions] = {};
  int companionCount = 0;
};

constexpr bool isCanonical(int mPrime, int f) { return mPrime > 0 || (mPrime == 0 && f >= 0); }

constexpr int groupIndex(const Layout& layout, int d, int m) {
  for (int g = 0; g < layout.groupCount; ++g) {
    if (layout.groups[g].d == d && layout.groups[g].m == m) return g;
  }
  return -1;
}

constexpr int companionIndex(const Layout& layout, int mPrime, int f) {
  if (!isCanonical(mPrime, f)) mPrime = -mPrime, f = -f;
  for (int c = 0; c < layout.companionCount; ++c) {
    if (layout.companions[c].mPrime == mPrime && layout.companions[c].f == f) return c;
  }
  return -1;
}

template <class Term, std::size_t N>
constexpr void addTerms(Layout& layout, const Term (&terms)[N]) {
  for (const Term& t : terms) {
    if (groupIndex(layout, t.d, t.m) < 0) layout.groups[layout.groupCount++] = {t.d, t.m};
    if (companionIndex(layout, t.mPrime, t.f) < 0) {
      layout.companions[layout.companionCount++] =
          isCanonical(t.mPrime, t.f) ? Companion{t.mPrime, t.f} : Companion{-t.mPrime, -t.f};
    }
  }
}

constexpr Layout makeLayout() {
  Layout layout;
  addTerms(layout, kTable47A);
  addTerms(layout, kTable47B);
  return layout;
}

constexpr Layout kLayout = makeLayout();
constexpr int kGroups = kLayout.groupCount;
constexpr int kCompanions = kLayout.companionCount;
static_assert(kGroups <= kMaxGroups && kCompanions <= kMaxCompanions);

// One entry: a group, a companion, and for each of up to two sums the
// lanes (c+ + c-, c+ - c-) to multiply the companion's phasor by.
struct Entry {
  int group, companion;
  double first[2], second[2];
};

// The entries of `terms`, ordered by group; longitude and distance of
// Table 47.A in `first` and `second`, latitude of 47.B in `first`.
template <std::size_t Count, class Term, std::size_t N>
constexpr std::array<Entry, Count> entriesOf(const Term (&terms)[N]) {
  std::array<Entry, Count> entries{};
  double plus[Count][2] = {}, minus[Count][2] = {};
  int count = 0;
  for (int g = 0; g < kGroups; ++g) {
    const int first = count;
    for (const Term& t : terms) {
      if (groupIndex(kLayout, t.d, t.m) != g) continue;
      const int c = companionIndex(kLayout, t.mPrime, t.f);
      int e = first;
      while (e < count && entries[static_cast<std::size_t>(e)].companion != c) ++e;
      if (e == count) entries[static_cast<std::size_t>(count++)] = Entry{g, c, {}, {}};
      double(&sums)[2] = isCanonical(t.mPrime, t.f) ? plus[e] : minus[e];
      if constexpr (requires { t.longitude; }) {
        sums[0] += t.longitude;
        sums[1] += t.distance;
      } else {
        sums[0] += t.latitude;
      }
    }
  }
  for (int e = 0; e < count; ++e) {
    Entry& entry = entries[static_cast<std::size_t>(e)];
    entry.first[0] = plus[e][0] + minus[e][0];
    entry.first[1] = plus[e][0] - minus[e][0];
    entry.second[0] = plus[e][1] + minus[e][1];
    entry.second[1] = plus[e][1] - minus[e][1];
  }
  return entries;
}

template <class Term, std::size_t N>
constexpr int entryCount(const Term (&terms)[N]) {
  int count = 0;
  for (int g = 0; g < kGroups; ++g) {
    bool seen[kMaxCompanions] = {};
    for (const Term& t : terms) {
      if (groupIndex(kLayout, t.d, t.m) != g) continue;
      const int c = companionIndex(kLayout, t.mPrime, t.f);
      if (!seen[c]) seen[c] = true, ++count;
    }
  }
  return count;
}

constexpr auto kEntriesA = entriesOf<entryCount(kTable47A)>(kTable47A);
constexpr auto kEntriesB = entriesOf<entryCount(kTable47B)>(kTable47B);

// The entries of group g: [start, start + count).
struct Range {
  std::size_t start, count;
};

template <std::size_t N>
constexpr Range rangeOf(const std::array<Entry, N>& entries, int g) {
  std::size_t start = 0;
  while (start < N && entries[start].group < g) ++start;
  std::size_t end = start;
  while (end < N && entries[end].group == g) ++end;
  return {start, end - start};
}

constexpr bool nonzero(const double (&lanes)[2]) { return lanes[0] != 0.0 || lanes[1] != 0.0; }

// One entry's products, written out by the compiler with the entry's
// coefficients and companion known: no loop, no index, no table read.
template <std::size_t E>
inline void addEntryA(const Pair (&q)[kCompanions], Pair& longitude, Pair& distance) noexcept {
  constexpr Entry entry = kEntriesA[E];
  const Pair phasor = q[entry.companion];
  if constexpr (nonzero(entry.first)) {
    constexpr Pair lanes{entry.first[0], entry.first[1]};
    longitude += lanes * phasor;
  }
  if constexpr (nonzero(entry.second)) {
    constexpr Pair lanes{entry.second[0], entry.second[1]};
    distance += lanes * phasor;
  }
}

template <std::size_t E>
inline void addEntryB(const Pair (&q)[kCompanions], Pair& latitude) noexcept {
  constexpr Entry entry = kEntriesB[E];
  constexpr Pair lanes{entry.first[0], entry.first[1]};
  latitude += lanes * q[entry.companion];
}

// The sums of l, r and b (Meeus p. 339) as lanes: Im(P S) for l and b is
// the sum of the lanes of P (S.sin, S.cos), Re(P S) for r their difference
// in P S.
struct Sums {
  Pair longitude{}, distance{}, latitude{};
};

template <int G>
inline void addGroup(const Pair (&q)[kCompanions], Pair p, Sums& sums) noexcept {
  constexpr Range a = rangeOf(kEntriesA, G), b = rangeOf(kEntriesB, G);
  Pair longitude{}, distance{}, latitude{};
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    (addEntryA<a.start + K>(q, longitude, distance), ...);
  }
  (std::make_index_sequence<a.count>{});
  [&]<std::size_t... K>(std::index_sequence<K...>) { (addEntryB<b.start + K>(q, latitude), ...); }
  (std::make_index_sequence<b.count>{});
  sums.longitude += p * swapped(longitude);
  sums.distance += p * distance;
  sums.latitude += p * swapped(latitude);
}

// e^(i k x) for k = 0 .. K from e^(i x): the double angle by
// cos 2x = 2 cos^2 x - 1, sin 2x = 2 sin x cos x, the others by products.
template <int K>
struct Powers {
  Pair at[K + 1];
};

template <int K>
inline Powers<K> powersOf(Pair one) noexcept {
  Powers<K> p;
  p.at[0] = pairOf(1.0, 0.0);
  p.at[1] = one;
  if constexpr (K >= 2) p.at[2] = pairOf(2.0 * one[0] * one[0] - 1.0, 2.0 * one[1] * one[0]);
  if constexpr (K >= 3) p.at[3] = times(p.at[2], p.at[1]);
  if constexpr (K >= 4) p.at[4] = times(p.at[2], p.at[2]);
  static_assert(K <= 4);
  return p;
}

template <int K>
inline Pair power(const Powers<K>& p, int k) noexcept {
  return k >= 0 ? p.at[k] : conjugate(p.at[-k]);
}

template <Companion C>
inline Pair companionPhasor(const Powers<4>& mPrime, const Powers<3>& f) noexcept {
  if constexpr (C.f == 0) {
    return mPrime.at[C.mPrime];
  } else if constexpr (C.mPrime == 0) {
    return power(f, C.f);
  } else {
    return times(mPrime.at[C.mPrime], power(f, C.f));
  }
}

template <Group G>
inline Pair groupPhasor(const Powers<4>& d, const Powers<2>& m,
                        const double (&eFactor)[3]) noexcept {
  constexpr int k = G.m < 0 ? -G.m : G.m;
  if constexpr (k == 0) {
    return d.at[G.d];
  } else if constexpr (G.d == 0) {
    return power(m, G.m) * pairOf(eFactor[k], eFactor[k]);
  } else {
    return times(d.at[G.d], power(m, G.m)) * pairOf(eFactor[k], eFactor[k]);
  }
}

using astro::withinTurn;

}  // namespace

EclipticMoon eclipticMoon(double T) noexcept {
  // The fundamental arguments, eqs. 47.1 to 47.5, in degrees.
  const double meanLongitude =
      218.3164477 +
      T * (481267.88123421 + T * (-0.0015786 + T * (1.0 / 538841.0 - T / 65194000.0)));
  const double elongation =
      297.8501921 +
      T * (445267.1114034 + T * (-0.0018819 + T * (1.0 / 545868.0 - T / 113065000.0)));
  const double sunAnomaly = 357.5291092 + T * (35999.0502909 + T * (-0.0001536 + T / 24490000.0));
  const double moonAnomaly =
      134.9633964 + T * (477198.8675055 + T * (0.0087414 + T * (1.0 / 69699.0 - T / 14712000.0)));
  const double latitudeArgument =
      93.2720950 +
      T * (483202.0175233 + T * (-0.0036539 + T * (-1.0 / 3526000.0 + T / 863310000.0)));
  // The further arguments of p. 338: A1 (Venus), A2 (Jupiter), A3.
  const double a1 = 119.75 + 131.849 * T;
  const double a2 = 53.09 + 479264.290 * T;
  const double a3 = 313.45 + 481266.484 * T;
  // The decrease of the Earth's eccentricity, eq. 47.6: terms with M or -M
  // are multiplied by E, those with 2M or -2M by E^2.
  const double e = 1.0 + T * (-0.002516 - T * 0.0000074);
  const double eFactor[3] = {1.0, e, e * e};

  // Each argument's sine and cosine once (sinCos reduces the few thousand
  // radians of |T| <= 2 exactly enough: 2e-12 rad), its multiples by
  // products.
  const TwoPhasors dAndMPrime =
      phasorsOf(elongation * kRadiansPerDegree, moonAnomaly * kRadiansPerDegree);
  const TwoPhasors mAndF =
      phasorsOf(sunAnomaly * kRadiansPerDegree, latitudeArgument * kRadiansPerDegree);
  const Powers<4> d = powersOf<4>(dAndMPrime.first);
  const Powers<2> m = powersOf<2>(mAndF.first);
  const Powers<4> mPrime = powersOf<4>(dAndMPrime.second);
  const Powers<3> f = powersOf<3>(mAndF.second);

  // The companions and the groups' phasors, each written out with its
  // multiples known.
  Pair q[kCompanions];
  [&]<int... C>(std::integer_sequence<int, C...>) {
    ((q[C] = companionPhasor<kLayout.companions[C]>(mPrime, f)), ...);
  }
  (std::make_integer_sequence<int, kCompanions>{});
  Pair p[kGroups];
  [&]<int... G>(std::integer_sequence<int, G...>) {
    ((p[G] = groupPhasor<kLayout.groups[G]>(d, m, eFactor)), ...);
  }
  (std::make_integer_sequence<int, kGroups>{});
  Sums sums;
  [&]<int... G>(std::integer_sequence<int, G...>) { (addGroup<G>(q, p[G], sums), ...); }
  (std::make_integer_sequence<int, kGroups>{});
  double sumL = sums.longitude[0] + sums.longitude[1];
  const double sumR = sums.distance[0] - sums.distance[1];
  double sumB = sums.latitude[0] + sums.latitude[1];

  // The additive terms of p. 342, in 1e-6 degree, their arguments' sines
  // from the phasors: sin(x - y) is the imaginary part of e^(ix) e^(-iy).
  const double lPrime = meanLongitude * kRadiansPerDegree;
  const TwoPhasors lAndA1 = phasorsOf(lPrime, a1 * kRadiansPerDegree);
  const TwoPhasors a2AndA3 = phasorsOf(a2 * kRadiansPerDegree, a3 * kRadiansPerDegree);
  const Pair l = lAndA1.first, a1Phasor = lAndA1.second;
  sumL +=
      3958.0 * a1Phasor[1] + 1962.0 * times(l, conjugate(f.at[1]))[1] + 318.0 * a2AndA3.first[1];
  sumB += -2235.0 * l[1] + 382.0 * a2AndA3.second[1] +
          175.0 * times(a1Phasor, conjugate(f.at[1]))[1] + 175.0 * times(a1Phasor, f.at[1])[1] +
          127.0 * times(l, conjugate(mPrime.at[1]))[1] - 115.0 * times(l, mPrime.at[1])[1];

  // Longitude, latitude and distance (p. 342).
  EclipticMoon moon;
  moon.longitude = withinTurn(lPrime) + sumL * (1e-6 * kRadiansPerDegree);
  moon.latitude = sumB * (1e-6 * kRadiansPerDegree);
  moon.distance = 385000.56 + sumR * 1e-3;
  return moon;
}

ElongationEstimate elongationEstimate(double T) noexcept {
  // The arguments to the first order in T, degrees, and their rates,
  // radians per second (eqs. 47.2 to 47.5; the rates per Julian century
  // of 36525 days).
  constexpr double kPerCentury = kRadiansPerDegree / (36525.0 * 86400.0);
  const double elongation = 297.8501921 + T * (445267.1114034 - 0.0018819 * T);
  const double sunAnomaly = 357.5291092 + 35999.0502909 * T;
  const double moonAnomaly = 134.9633964 + T * (477198.8675055 + 0.0087414 * T);
  const double latitudeArgument = 93.2720950 + T * (483202.0175233 - 0.0036539 * T);
  const TwoPhasors dAndMPrime =
      phasorsOf(elongation * kRadiansPerDegree, moonAnomaly * kRadiansPerDegree);
  const TwoPhasors mAndF =
      phasorsOf(sunAnomaly * kRadiansPerDegree, latitudeArgument * kRadiansPerDegree);
  const Pair d = dAndMPrime.first, mPrime = dAndMPrime.second;
  const Pair m = mAndF.first, f = mAndF.second;
  const Pair d2 = times(d, d), mPrime2 = times(mPrime, mPrime), f2 = times(f, f);
  const Pair d4 = times(d2, d2);
  const Pair d2LessMPrime = times(d2, conjugate(mPrime));
  // Table 47.A's nineteen largest longitude terms (E taken as 1: below
  // 0.0005 degree here) less the sun's equation of the centre (eq. 25.4, to
  // 2M), each A sin(x) with its rate A x' cos(x); x' from the arguments'
  // rates.
  struct Term {
    Pair phasor;
    double amplitude;  // degrees
    double rate;       // x', degrees per Julian century
  };
  constexpr double kD = 445267.1114034, kM = 35999.0502909, kMPrime = 477198.8675055,
                   kF = 483202.0175233;
  const Term terms[] = {
      {mPrime, 6.288774, kMPrime},
      {d2LessMPrime, 1.274027, 2 * kD - kMPrime},
      {d2, 0.658314, 2 * kD},
      {mPrime2, 0.213618, 2 * kMPrime},
      {m, -0.185116 - 1.914602, kM},
      {f2, -0.114332, 2 * kF},
      {times(d2, conjugate(mPrime2)), 0.058793, 2 * kD - 2 * kMPrime},
      {times(d2LessMPrime, conjugate(m)), 0.057066, 2 * kD - kM - kMPrime},
      {times(d2, mPrime), 0.053322, 2 * kD + kMPrime},
      {times(d2, conjugate(m)), 0.045758, 2 * kD - kM},
      {times(m, conjugate(mPrime)), -0.040923, kM - kMPrime},
      {d, -0.034720, kD},
      {times(m, mPrime), -0.030383, kM + kMPrime},
      {times(m, m), -0.019993, 2 * kM},
      {times(d2, conjugate(f2)), 0.015327, 2 * kD - 2 * kF},
      {times(mPrime, f2), -0.012528, kMPrime + 2 * kF},
      {times(mPrime, conjugate(f2)), 0.010980, kMPrime - 2 * kF},
      {times(d4, conjugate(mPrime)), 0.010675, 4 * kD - kMPrime},
      {times(mPrime2, mPrime), 0.010034, 3 * kMPrime},
      {times(d4, conjugate(mPrime2)), 0.008548, 4 * kD - 2 * kMPrime},
  };
  // The sun's aberration, -20.4898" (eq. 25.10), taken from its longitude.
  double angle = elongation + 20.4898 / 3600.0;
  double rate = kD - 2.0 * 0.0018819 * T;
  for (const Term& term : terms) {
    angle += term.amplitude * term.phasor[1];
    rate += term.amplitude * term.rate * kRadiansPerDegree * term.phasor[0];
  }
  return ElongationEstimate{angle * kRadiansPerDegree, rate * kPerCentury};
}

ApparentMoon apparentMoon(double seconds) noexcept {
  return apparentMoon(sun::earthOrientation(seconds));
}

ApparentMoon apparentMoon(const sun::EarthOrientation& earth) noexcept {
  ApparentMoon moon;
  moon.earth = earth;
  const EclipticMoon ecliptic = eclipticMoon(moon.earth.centuriesTt);
  // The longitude made apparent with the nutation in longitude (p. 343).
  moon.longitude = withinTurn(ecliptic.longitude + moon.earth.nutationInLongitude);
  moon.latitude = ecliptic.latitude;
  moon.distance = ecliptic.distance;

  // Ecliptic to equatorial on the true obliquity (eqs. 13.3 and 13.4), as
  // a vector in Earth radii.
  const TwoPhasors lambdaAndBeta = phasorsOf(moon.longitude, moon.latitude);
  const astro::SinCos lambda{lambdaAndBeta.first[1], lambdaAndBeta.first[0]};
  const double sinBeta = lambdaAndBeta.second[1], cosBeta = lambdaAndBeta.second[0];
  const astro::SinCos& epsilon = moon.earth.obliquity;
  const double r = moon.distance * (1.0 / kEarthRadius);
  moon.x = r * cosBeta * lambda.cos;
  moon.y = r * (cosBeta * lambda.sin * epsilon.cos - sinBeta * epsilon.sin);
  moon.z = r * (cosBeta * lambda.sin * epsilon.sin + sinBeta * epsilon.cos);
  return moon;
}

}  // namespace solvane::moon
