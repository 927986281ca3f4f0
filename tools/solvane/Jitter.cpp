/*
 * Reads the bound of a shift from the options and derives the shift itself from a hash. jitterKey
 * gives the text that stands for an event, and jitterOf mixes it with the day and coordinate.
 * Nothing is kept between calls, so changing a text format or constant here changes the shifts
 * users already get.
 */
#include "Jitter.h"

#include <cstdint>
#include <cstdio>

#include "Command.h"
#include "Events.h"
#include "TimeText.h"

namespace solvane::cli {

std::chrono::seconds jitterFromOptions(const ParsedOptions& options) {
  const auto text = options.value("--jitter");
  if (!text) return std::chrono::seconds(0);
  const auto bound = parseDuration(*text, false, kMaxJitter);
  if (!bound) {
    throw usageError("--jitter", "not a duration: " + quotedInput(*text) +
                                     " (N seconds, N with s, m or h, or HH:MM[:SS]; at most 12 "
                                     "hours)");
  }
  return *bound;
}

std::string jitterKey(const EventKind& event) {
  // Crossings of differing elevations share this name, so the key adds elevation and direction:
  // 3.5 rising gives "elevation 3.500000 rising".
  if (event.name != "elevation") return std::string(event.name);
  char text[64];
  std::snprintf(text, sizeof text, "elevation %.6f %s", event.elevation,
                event.direction == SunDirection::rising ? "rising" : "setting");
  return text;
}

std::chrono::seconds jitterOf(std::string_view key, std::chrono::year_month_day day,
                              CLLocationCoordinate2D place, std::chrono::seconds bound) noexcept {
  // A negative bound would wrap in the unsigned span below.
  if (bound.count() <= 0) return std::chrono::seconds(0);
  char text[96];
  const int length =
      std::snprintf(text, sizeof text, "|%04d-%02u-%02u|%.6f,%.6f", static_cast<int>(day.year()),
                    unsigned(day.month()), unsigned(day.day()), place.latitude, place.longitude);
  // 64-bit FNV-1a (Fowler, Noll, Vo; draft-eastlake-fnv).
  constexpr std::uint64_t kOffsetBasis = 14695981039346656037ull;
  constexpr std::uint64_t kPrime = 1099511628211ull;
  std::uint64_t hash = kOffsetBasis;
  auto mix = [&](std::string_view part) {
    for (const char c : part) {
      // Without the cast, bytes above 127 would sign-extend where char is signed, and platforms
      // would disagree.
      hash ^= static_cast<unsigned char>(c);
      hash *= kPrime;
    }
  };
  mix(key);
  if (length > 0) mix(std::string_view(text, static_cast<std::size_t>(length)));
  // splitmix64's finaliser.
  hash ^= hash >> 30;
  hash *= 0xbf58476d1ce4e5b9ull;
  hash ^= hash >> 27;
  hash *= 0x94d049bb133111ebull;
  hash ^= hash >> 31;
  // Both ends count: a bound of 60 gives span 121, remainders 0 to 120, shifts -60 to 60. The
  // remainder turns signed before the subtraction, which could otherwise wrap.
  const auto span = static_cast<std::uint64_t>(2 * bound.count() + 1);
  return std::chrono::seconds(static_cast<long long>(hash % span) - bound.count());
}

}  // namespace solvane::cli
