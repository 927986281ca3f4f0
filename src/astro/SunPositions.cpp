// sunPositions: the sun's positions at many instants in one loop, vectorised
// where the machine allows.
#include <algorithm>
#include <span>

#include "astro/SunPosition.h"
#include "solvane/Sun.h"

namespace solvane {

namespace sun {
namespace {

// Not under AddressSanitizer or ThreadSanitizer, whose runtimes are not set
// up yet when the loader runs the clones' (instrumented) resolver.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SOLVANE_NO_TARGET_CLONES
#endif
#endif
// GCC only: clang 14 gives the clones' resolver default visibility even in
// an anonymous namespace, where it may not be hidden, so the library would
// export it; a clang build has the baseline loop alone (the same results).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && \
    !defined(SOLVANE_NO_TARGET_CLONES)
// One binary for every x86-64, with AVX2 where the machine has it (function
// multi-versioning, chosen once by the loader).
#define SOLVANE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SOLVANE_VECTOR_CLONES
#endif

// sunPositions' loop, in blocks: the instants' seconds (an integer
// division each), then the positions (vectorised where the target allows),
// then the answers. A block whose instants all lie in one segment of the
// table (16 days: a block of instants a minute or an hour apart, mostly)
// reads that segment's coefficients once, not lane by lane.
SOLVANE_VECTOR_CLONES void positionsAt(const Site& site, const Instant* when, std::size_t count,
                                       SunPosition* out) noexcept {
  constexpr std::size_t kBlock = 256;
  double seconds[kBlock];
  bool supported[kBlock];
  double elevation[kBlock], azimuth[kBlock];
  for (std::size_t base = 0; base < count; base += kBlock) {
    const std::size_t n = std::min(kBlock, count - base);
    double earliest = sun::kEndSupportedSecond, latest = sun::kFirstSupportedSecond;
    bool allSupported = true;
    for (std::size_t i = 0; i < n; ++i) {
      // An unsupported instant is looked up at the first supported one, and
      // its answer replaced below.
      const double t = astro::secondsOf(when[base + i]);
      supported[i] = sun::isSupportedSecond(t);
      allSupported &= supported[i];
      seconds[i] = supported[i] ? t : sun::kFirstSupportedSecond;
      earliest = std::min(earliest, seconds[i]);
      latest = std::max(latest, seconds[i]);
    }
    const int segment = sun::tableSegment(earliest);
    if (segment == sun::tableSegment(latest)) {
      const sun::SegmentRow row = sun::segmentRow(segment);
      for (std::size_t i = 0; i < n; ++i) {
        const SunPosition p = positionOf(positionTerms(site, sun::tablePlace(row, seconds[i])));
        elevation[i] = p.elevation;
        azimuth[i] = p.azimuth;
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        const SunPosition p = positionOf(positionTerms(site, seconds[i]));
        elevation[i] = p.elevation;
        azimuth[i] = p.azimuth;
      }
    }
    if (allSupported) {
      for (std::size_t i = 0; i < n; ++i) out[base + i] = SunPosition{elevation[i], azimuth[i]};
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        out[base + i] = supported[i] ? SunPosition{elevation[i], azimuth[i]}
                                     : SunPosition{astro::kNaN, astro::kNaN};
      }
    }
  }
}

}  // namespace
}  // namespace sun

void sunPositions(CLLocationCoordinate2D place, std::span<const Instant> when,
                  std::span<SunPosition> out) noexcept {
  const auto site = sun::siteOf(place);
  if (!site || when.size() != out.size()) {
    std::fill(out.begin(), out.end(), SunPosition{astro::kNaN, astro::kNaN});
    return;
  }
  sun::positionsAt(*site, when.data(), when.size(), out.data());
}

}  // namespace solvane
