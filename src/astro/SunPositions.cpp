// sunPositions: the sun's positions at many instants in one loop, vectorised
// where the machine allows.
#include <algorithm>
#include <atomic>
#include <span>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <cpuid.h>
#define SOLVANE_AVX2_LOOP 1
#endif

#include "astro/SunPosition.h"
#include "solvane/Sun.h"

namespace solvane {

namespace sun {
namespace {

// sunPositions' loop, in blocks: the instants' seconds (an integer
// division each), then the positions (vectorised where the target allows),
// then the answers. A block whose instants all lie in one segment of the
// table (16 days: a block of instants a minute or an hour apart, mostly)
// reads that segment's coefficients once, not lane by lane.
[[gnu::always_inline]] inline void positionsLoop(const Site& site, const Instant* when,
                                                 std::size_t count, SunPosition* out) noexcept {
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

void positionsAt(const Site& site, const Instant* when, std::size_t count,
                 SunPosition* out) noexcept {
  positionsLoop(site, when, count, out);
}

#ifdef SOLVANE_AVX2_LOOP
// GCC on x86-64: one binary for every x86-64, with the loop compiled for
// AVX2 too, chosen at the first call where the machine has it. Not chosen
// by the loader (target_clones): its resolver brings libgcc's CPU model,
// whose constructor asks the processor its features at every process's
// start (CPUID, which a virtual machine's hypervisor answers slowly),
// whether the process ever computes a position or not. clang builds keep
// the baseline loop alone (the same results).
[[gnu::target("avx2")]] void positionsAtAvx2(const Site& site, const Instant* when,
                                             std::size_t count, SunPosition* out) noexcept {
  positionsLoop(site, when, count, out);
}

// Whether the processor has AVX2 and the system keeps its registers (the
// YMM state, XCR0 bits 1 and 2), as Intel's manual (vol. 1, 14.7.1) tells
// a program to ask.
bool hasAvx2() noexcept {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  constexpr unsigned kOsxsave = 1u << 27, kAvx = 1u << 28;
  if ((ecx & (kOsxsave | kAvx)) != (kOsxsave | kAvx)) return false;
  unsigned xcr0 = 0, xcr0High = 0;
  __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
  if ((xcr0 & 0x6u) != 0x6u) return false;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  constexpr unsigned kAvx2 = 1u << 5;
  return (ebx & kAvx2) != 0;
}

// The loop for this machine, asked once, at the first call.
void positionsHere(const Site& site, const Instant* when, std::size_t count,
                   SunPosition* out) noexcept {
  // 0: not asked yet; 1: the baseline loop; 2: AVX2. Threads that ask at
  // once get the same answer.
  static constinit std::atomic<int> sLoop{0};
  int loop = sLoop.load(std::memory_order_relaxed);
  if (loop == 0) {
    loop = hasAvx2() ? 2 : 1;
    sLoop.store(loop, std::memory_order_relaxed);
  }
  if (loop == 2) {
    positionsAtAvx2(site, when, count, out);
  } else {
    positionsAt(site, when, count, out);
  }
}
#else
void positionsHere(const Site& site, const Instant* when, std::size_t count,
                   SunPosition* out) noexcept {
  positionsAt(site, when, count, out);
}
#endif

}  // namespace
}  // namespace sun

void sunPositions(CLLocationCoordinate2D place, std::span<const Instant> when,
                  std::span<SunPosition> out) noexcept {
  const auto site = sun::siteOf(place);
  if (!site || when.size() != out.size()) {
    std::fill(out.begin(), out.end(), SunPosition{astro::kNaN, astro::kNaN});
    return;
  }
  sun::positionsHere(*site, when.data(), when.size(), out.data());
}

}  // namespace solvane
