#include "solvane/Places.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

using detail::PlaceIndex;
using detail::ZonePeopleTable;

// places.bin is about 6 MB (every GeoNames place of 1000 or more people);
// the cap leaves room for a dump of places of 500 or more, and no more.
constexpr std::size_t kMaxPlaceTableBytes = std::size_t{24} << 20;

// places.bin open, and the index that reads it. The file stays open for the
// life of the process (the index reads it at offsets, so a fork shares it
// safely); a lookup reads only the records it visits.
struct PlaceFile {
  PlaceIndex index;
  std::string path;
};

// `file` opened for reading at offsets, or -1 with `why`.
int openForReading(const std::filesystem::path& file, std::size_t maxBytes, std::size_t& size,
                   platform::FileReadFault& why) {
  why = platform::FileReadFault::missing;
  if (file.native().find('\0') != std::string::npos) return -1;
  // O_NONBLOCK so that opening a FIFO without a writer returns at once; the
  // fstat below then refuses it.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) why = platform::FileReadFault::unreadable;
    return -1;
  }
  struct stat info;
  why = platform::FileReadFault::unreadable;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    ::close(fd);
    return -1;
  }
  why = platform::FileReadFault::tooLarge;
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    ::close(fd);
    return -1;
  }
  size = static_cast<std::size_t>(info.st_size);
  return fd;
}

// zone-people.tab read, and its path.
struct PeopleFile {
  ZonePeopleTable table;
  std::string path;
};

// Process-wide: each table published once, by the first call that read it,
// under platform::locationTableLock(), and never changed or freed;
// constant-initialised, so nothing runs at load time or at exit. The files
// are read outside the lock: a thread that loses the race drops its copy.
constinit std::atomic<const PeopleFile*> sZonePeople{nullptr};
constinit std::atomic<const PlaceFile*> sPlaces{nullptr};
// The first damage a lookup met in a table's lines or records, which
// reading it did not check (zone-people.tab's lines when its checksum
// proved it whole, places.bin's records): from then on the table gives no
// answer. Published once, as the tables are.
constinit std::atomic<const PlaceDataFault*> sZonePeopleDamage{nullptr};
constinit std::atomic<const PlaceDataFault*> sPlacesDamage{nullptr};

template <class Table>
const Table* publish(std::atomic<const Table*>& slot, std::unique_ptr<Table> table) {
  std::lock_guard<std::recursive_mutex> lock(platform::locationTableLock());
  if (const Table* published = slot.load(std::memory_order_relaxed)) return published;
  const Table* kept = table.release();
  slot.store(kept, std::memory_order_release);
  return kept;
}

// The library's resource `name`.`extension`, or nullopt with `fault` saying
// why (its path where it should be, when it is missing).
std::optional<std::filesystem::path> resourcePath(std::string_view name, std::string_view extension,
                                                  PlaceDataFault& fault) {
  const std::string fileName = std::string(name) + "." + std::string(extension);
  std::optional<std::filesystem::path> file = detail::ownResourceFile(name, extension);
  if (file) return file;
  // Named where it should be: beside "backward", which every build carries
  // in the same folder.
  fault = {PlaceDataFaultKind::missing, fileName, 0, "not found"};
  if (const auto backward = detail::ownResourceFile("backward", "")) {
    const std::filesystem::path expected = backward->parent_path() / fileName;
    fault.file = expected.string();
#ifndef SOLVANE_EMBEDDED_FILES  // the module's only files are those it found
    std::error_code error;
    if (std::filesystem::exists(expected, error)) {
      fault.kind = PlaceDataFaultKind::unreadable;
      fault.reason = "not a regular file";
    }
#endif
  }
  return std::nullopt;
}

void setReadFault(platform::FileReadFault why, std::size_t maxBytes, const std::string& file,
                  PlaceDataFault& fault) {
  switch (why) {
    case platform::FileReadFault::missing:
      fault = {PlaceDataFaultKind::missing, file, 0, "not found"};
      break;
    case platform::FileReadFault::unreadable:
      fault = {PlaceDataFaultKind::unreadable, file, 0, "cannot be read"};
      break;
    case platform::FileReadFault::tooLarge:
      fault = {PlaceDataFaultKind::tooLarge, file, 0,
               "larger than " + std::to_string(maxBytes >> 20) + " MiB"};
      break;
  }
}

// A table's text, or nullopt with `fault` saying why.
std::optional<std::string> tableText(std::string_view name, std::size_t maxBytes,
                                     PlaceDataFault& fault) {
  const std::optional<std::filesystem::path> file = resourcePath(name, "tab", fault);
  if (!file) return std::nullopt;
  platform::FileReadFault why{};
  std::optional<std::string> text = platform::contentsOfFile(*file, maxBytes, why);
  if (!text) {
    setReadFault(why, maxBytes, file->string(), fault);
    return std::nullopt;
  }
  if (!platform::isValidUTF8(*text)) {
    fault = {PlaceDataFaultKind::notUTF8, file->string(), 0, "not UTF-8 text"};
    return std::nullopt;
  }
  fault.file = file->string();
  return text;
}

// The table that `slot` keeps, or null with `fault` saying why: not read
// yet, or damaged since.
template <class File>
const File* keptTable(const std::atomic<const File*>& slot,
                      const std::atomic<const PlaceDataFault*>& damageSlot, PlaceDataFault& fault) {
  const File* file = slot.load(std::memory_order_acquire);
  if (!file) return nullptr;
  if (const PlaceDataFault* damage = damageSlot.load(std::memory_order_acquire)) {
    fault = *damage;
    return nullptr;
  }
  return file;
}

// Keeps the first damage a lookup met, so that the table answers no more.
void noteDamage(std::atomic<const PlaceDataFault*>& slot, const std::string& path,
                const detail::TableDamage& damage) {
  auto fault = std::make_unique<PlaceDataFault>(
      PlaceDataFault{PlaceDataFaultKind::damaged, path, damage.line, damage.reason});
  publish(slot, std::move(fault));
}

// The table, or null with `fault` saying why.
const PeopleFile* zonePeopleTable(PlaceDataFault& fault) {
  if (sZonePeople.load(std::memory_order_acquire)) {
    return keptTable(sZonePeople, sZonePeopleDamage, fault);
  }
  std::optional<std::string> text = tableText("zone-people", detail::kMaxZoneTableBytes, fault);
  if (!text) return nullptr;
  detail::TableDamage damage;
  std::optional<ZonePeopleTable> table = ZonePeopleTable::parse(std::move(*text), damage);
  if (!table) {
    fault = {PlaceDataFaultKind::damaged, fault.file, damage.line, damage.reason};
    return nullptr;
  }
  return publish(sZonePeople,
                 std::make_unique<PeopleFile>(PeopleFile{std::move(*table), fault.file}));
}

const PlaceFile* placeTable(PlaceDataFault& fault) {
  const PeopleFile* zones = zonePeopleTable(fault);
  if (!zones) return nullptr;
  if (sPlaces.load(std::memory_order_acquire)) return keptTable(sPlaces, sPlacesDamage, fault);
  const std::optional<std::filesystem::path> file = resourcePath("places", "bin", fault);
  if (!file) return nullptr;
  platform::FileReadFault why{};
  std::size_t size = 0;
  const int fd = openForReading(*file, kMaxPlaceTableBytes, size, why);
  if (fd < 0) {
    setReadFault(why, kMaxPlaceTableBytes, file->string(), fault);
    return nullptr;
  }
  detail::TableDamage damage;
  std::optional<PlaceIndex> index =
      PlaceIndex::open(detail::ByteSource::ofFile(fd, size), zones->table, damage);
  if (!index) {
    ::close(fd);
    fault = {PlaceDataFaultKind::damaged, file->string(), damage.line, damage.reason};
    return nullptr;
  }
  auto table = std::make_unique<PlaceFile>(PlaceFile{std::move(*index), file->string()});
  const PlaceFile* published = publish(sPlaces, std::move(table));
  // A thread that lost the race closes its own descriptor.
  if (published->index.source().descriptor() != fd) ::close(fd);
  return published;
}

// `lookup`'s answer from the place index, or `none` when the table cannot be
// read, or when the lookup met a damaged record, which is noted so that
// every later lookup refuses too; none for any failure.
template <typename Answer, typename Lookup>
Answer askIndex(Answer none, const Lookup& lookup) noexcept {
  try {
    PlaceDataFault fault;
    const PlaceFile* table = placeTable(fault);
    if (!table) return none;
    detail::TableDamage damage;
    Answer answer = lookup(table->index, damage);
    if (!damage.reason.empty()) {
      noteDamage(sPlacesDamage, table->path, damage);
      return none;
    }
    return answer;
  } catch (...) {
    return none;
  }
}

}  // namespace

std::optional<ZonePeople> zonePeople(std::string_view zoneName) noexcept {
  try {
    const std::optional<std::string> zone = canonicalTimeZoneName(zoneName);
    if (!zone) return std::nullopt;
    PlaceDataFault fault;
    const PeopleFile* file = zonePeopleTable(fault);
    if (!file) return std::nullopt;
    detail::TableDamage damage;
    if (const ZonePeople* people = file->table.find(*zone, damage)) return *people;
    if (!damage.reason.empty()) noteDamage(sZonePeopleDamage, file->path, damage);
    return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<Place> findPlaces(std::string_view text, std::size_t limit) noexcept {
  return askIndex(std::vector<Place>(), [&](const PlaceIndex& index, detail::TableDamage& damage) {
    return index.find(text, limit, damage);
  });
}

std::optional<Place> nearestPlace(CLLocationCoordinate2D coordinate) noexcept {
  return askIndex(std::optional<Place>(),
                  [&](const PlaceIndex& index, detail::TableDamage& damage) {
                    return index.nearest(coordinate, damage);
                  });
}

std::vector<Place> nearestPlaces(CLLocationCoordinate2D coordinate, std::size_t limit) noexcept {
  return askIndex(std::vector<Place>(), [&](const PlaceIndex& index, detail::TableDamage& damage) {
    return index.nearest(coordinate, limit, damage);
  });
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
