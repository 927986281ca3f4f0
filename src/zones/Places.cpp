#include "solvane/Places.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "os/Lock.h"
#include "os/Text.h"
#include "solvane/TimeZoneLocation.h"
#include "zones/PlaceTable.h"
#include "zones/ZoneTables.h"

namespace solvane {

namespace {

using detail::PlaceTable;
using detail::ZonePeopleTable;

// places.tab is about 6 MB (every GeoNames place of 1000 or more people);
// the cap leaves room for a dump of places of 500 or more, and no more.
constexpr std::size_t kMaxPlaceTableBytes = std::size_t{24} << 20;

// Process-wide: each table published once, by the first call that read it,
// under platform::locationTableLock(), and never changed or freed;
// constant-initialised, so nothing runs at load time or at exit. The files
// are read outside the lock: a thread that loses the race drops its copy.
constinit std::atomic<const ZonePeopleTable*> sZonePeople{nullptr};
constinit std::atomic<const PlaceTable*> sPlaces{nullptr};

template <class Table>
const Table* publish(std::atomic<const Table*>& slot, std::unique_ptr<Table> table) {
  std::lock_guard<std::recursive_mutex> lock(platform::locationTableLock());
  if (const Table* published = slot.load(std::memory_order_relaxed)) return published;
  const Table* kept = table.release();
  slot.store(kept, std::memory_order_release);
  return kept;
}

std::optional<std::string> resourceText(std::string_view name, std::size_t maxBytes) {
  const std::optional<std::filesystem::path> file = detail::ownResourceFile(name, "tab");
  if (!file) return std::nullopt;
  return platform::stringWithContentsOfFile(*file, maxBytes);
}

const ZonePeopleTable* zonePeopleTable() {
  if (const auto* table = sZonePeople.load(std::memory_order_acquire)) return table;
  const std::optional<std::string> text = resourceText("zone-people", detail::kMaxZoneTableBytes);
  if (!text) return nullptr;
  return publish(sZonePeople, std::make_unique<ZonePeopleTable>(ZonePeopleTable::parse(*text)));
}

const PlaceTable* placeTable() {
  if (const auto* table = sPlaces.load(std::memory_order_acquire)) return table;
  const ZonePeopleTable* zones = zonePeopleTable();
  if (!zones) return nullptr;
  std::optional<std::string> text = resourceText("places", kMaxPlaceTableBytes);
  if (!text) return nullptr;
  return publish(sPlaces,
                 std::make_unique<PlaceTable>(PlaceTable::parse(std::move(*text), *zones)));
}

}  // namespace

std::optional<ZonePeople> zonePeople(std::string_view zoneName) noexcept {
  try {
    const std::optional<std::string> zone = canonicalTimeZoneName(zoneName);
    if (!zone) return std::nullopt;
    const ZonePeopleTable* table = zonePeopleTable();
    if (!table) return std::nullopt;
    if (const ZonePeople* people = table->find(*zone)) return *people;
    return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<Place> findPlaces(std::string_view text, std::size_t limit) noexcept {
  try {
    const PlaceTable* table = placeTable();
    if (!table) return {};
    return table->find(text, limit);
  } catch (...) {
    return {};
  }
}

std::optional<Place> nearestPlace(CLLocationCoordinate2D coordinate) noexcept {
  try {
    const PlaceTable* table = placeTable();
    if (!table) return std::nullopt;
    return table->nearest(coordinate);
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<Place> nearestPlaces(CLLocationCoordinate2D coordinate, std::size_t limit) noexcept {
  try {
    const PlaceTable* table = placeTable();
    if (!table) return {};
    return table->nearest(coordinate, limit);
  } catch (...) {
    return {};
  }
}

}  // namespace solvane
