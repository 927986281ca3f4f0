#include "solvane/Places.h"

#include <atomic>
#include <filesystem>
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

// A table's text, or nullopt with `fault` saying why.
std::optional<std::string> tableText(std::string_view name, std::size_t maxBytes,
                                     PlaceDataFault& fault) {
  const std::string fileName = std::string(name) + ".tab";
  const std::optional<std::filesystem::path> file = detail::ownResourceFile(name, "tab");
  if (!file) {
    // Named where it should be: beside "backward", which every build
    // carries in the same folder.
    fault = {PlaceDataFaultKind::missing, fileName, 0, "not found"};
    if (const auto backward = detail::ownResourceFile("backward", "")) {
      const std::filesystem::path expected = backward->parent_path() / fileName;
      fault.file = expected.string();
      std::error_code error;
      if (std::filesystem::exists(expected, error)) {
        fault.kind = PlaceDataFaultKind::unreadable;
        fault.reason = "not a regular file";
      }
    }
    return std::nullopt;
  }
  platform::FileReadFault why{};
  std::optional<std::string> text = platform::contentsOfFile(*file, maxBytes, why);
  if (!text) {
    switch (why) {
      case platform::FileReadFault::missing:
        fault = {PlaceDataFaultKind::missing, file->string(), 0, "not found"};
        break;
      case platform::FileReadFault::unreadable:
        fault = {PlaceDataFaultKind::unreadable, file->string(), 0, "cannot be read"};
        break;
      case platform::FileReadFault::tooLarge:
        fault = {PlaceDataFaultKind::tooLarge, file->string(), 0,
                 "larger than " + std::to_string(maxBytes >> 20) + " MiB"};
        break;
    }
    return std::nullopt;
  }
  if (!platform::isValidUTF8(*text)) {
    fault = {PlaceDataFaultKind::notUTF8, file->string(), 0, "not UTF-8 text"};
    return std::nullopt;
  }
  fault.file = file->string();
  return text;
}

// The table, or null with `fault` saying why.
const ZonePeopleTable* zonePeopleTable(PlaceDataFault& fault) {
  if (const auto* table = sZonePeople.load(std::memory_order_acquire)) return table;
  const std::optional<std::string> text =
      tableText("zone-people", detail::kMaxZoneTableBytes, fault);
  if (!text) return nullptr;
  detail::TableDamage damage;
  std::optional<ZonePeopleTable> table = ZonePeopleTable::parse(*text, damage);
  if (!table) {
    fault = {PlaceDataFaultKind::damaged, fault.file, damage.line, damage.reason};
    return nullptr;
  }
  return publish(sZonePeople, std::make_unique<ZonePeopleTable>(std::move(*table)));
}

const PlaceTable* placeTable(PlaceDataFault& fault) {
  if (const auto* table = sPlaces.load(std::memory_order_acquire)) return table;
  const ZonePeopleTable* zones = zonePeopleTable(fault);
  if (!zones) return nullptr;
  std::optional<std::string> text = tableText("places", kMaxPlaceTableBytes, fault);
  if (!text) return nullptr;
  detail::TableDamage damage;
  std::optional<PlaceTable> table = PlaceTable::parse(std::move(*text), *zones, damage);
  if (!table) {
    fault = {PlaceDataFaultKind::damaged, fault.file, damage.line, damage.reason};
    return nullptr;
  }
  return publish(sPlaces, std::make_unique<PlaceTable>(std::move(*table)));
}

}  // namespace

std::optional<ZonePeople> zonePeople(std::string_view zoneName) noexcept {
  try {
    const std::optional<std::string> zone = canonicalTimeZoneName(zoneName);
    if (!zone) return std::nullopt;
    PlaceDataFault fault;
    const ZonePeopleTable* table = zonePeopleTable(fault);
    if (!table) return std::nullopt;
    if (const ZonePeople* people = table->find(*zone)) return *people;
    return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<Place> findPlaces(std::string_view text, std::size_t limit) noexcept {
  try {
    PlaceDataFault fault;
    const PlaceTable* table = placeTable(fault);
    if (!table) return {};
    return table->find(text, limit);
  } catch (...) {
    return {};
  }
}

std::optional<Place> nearestPlace(CLLocationCoordinate2D coordinate) noexcept {
  try {
    PlaceDataFault fault;
    const PlaceTable* table = placeTable(fault);
    if (!table) return std::nullopt;
    return table->nearest(coordinate);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<PlaceDataFault> placeDataFault(PlaceData data) noexcept {
  try {
    PlaceDataFault fault;
    const bool read = data == PlaceData::zonePeople ? zonePeopleTable(fault) != nullptr
                                                    : placeTable(fault) != nullptr;
    if (read) return std::nullopt;
    return fault;
  } catch (...) {
    return PlaceDataFault{PlaceDataFaultKind::unreadable, "", 0, "out of memory"};
  }
}

}  // namespace solvane
