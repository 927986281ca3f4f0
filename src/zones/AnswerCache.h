// The one cache of the zone answers: the country codes and location records
// of NSTimeZone+QVCLLocation.h and the answers of the zone-name queries, by
// name, read without any lock. Private to the library.
#ifndef SOLVANE_SRC_ZONES_ANSWERCACHE_H_
#define SOLVANE_SRC_ZONES_ANSWERCACHE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "os/Lock.h"

namespace solvane::detail {

// A zone name's first and last 8 bytes (all of it, zero-padded, when it is
// shorter) and its length: equal for two names of up to 16 bytes only when
// the names are equal.
struct NameWords {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::size_t size = 0;

  explicit NameWords(std::string_view name) noexcept : size(name.size()) {
    if (size >= 8) {
      std::memcpy(&first, name.data(), 8);
      std::memcpy(&last, name.data() + size - 8, 8);
    } else {
      for (std::size_t i = 0; i < size; ++i) {
        first |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
      }
    }
  }
  bool operator==(const NameWords&) const noexcept = default;

  // A multiplicative mix of the words (the constant is 2^64 / golden ratio).
  std::uint64_t hash() const noexcept {
    const std::uint64_t mixed =
        (first ^ ((last << 29) | (last >> 35)) ^ size) * 0x9E3779B97F4A7C15u;
    return mixed ^ (mixed >> 29);
  }
};

// Answers by name that threads read without any lock. Each name's answer is
// set once and then never changed or freed: the first one stored stays, so
// that two threads that miss at once and store return the same answer.
// Names are added under platform::locationTableLock() into an
// open-addressed table of atomic pointers, published with release stores
// that readers probe with acquire loads; a table half full is replaced by
// one twice its size, made and published the same way, and the old one is
// left to readers still probing it, reachable from the new one. A name may
// be reserved before its answer is known (the preload reserves every zone's
// location record), and its answer is then set by compare-and-swap, without
// the lock. Constant-initialised and trivially destructible, so a
// process-wide cache runs nothing at load time or at exit.
template <class Value>
class AnswerCache {
 public:
  constexpr AnswerCache() noexcept = default;

  // The answer stored under `key`, nullptr when there is none. Lock-free.
  [[nodiscard]] const Value* find(std::string_view key) const noexcept {
    const Entry* entry = entryOf(key);
    return entry ? entry->value.load(std::memory_order_acquire) : nullptr;
  }

  // The answer stored under `key`, else `value` stored there as the first
  // and returned; lock-free for a reserved key, else under the lock.
  const Value& insert(std::string_view key, Value value) {
    if (const Entry* entry = entryOf(key)) return entry->set(std::move(value));
    std::lock_guard<std::recursive_mutex> lock(platform::locationTableLock());
    return add(key).set(std::move(value));
  }

  // Makes a place for the answer under `key`, to be set later by insert()
  // without the lock. The caller holds platform::locationTableLock().
  void reserve(std::string_view key) {
    if (!entryOf(key)) add(key);
  }

  // The stored answer under `key`, else `lookUp()`'s (an optional), stored
  // unless it is nullopt; nullptr when there is none. `lookUp` runs without
  // the lock, so threads missing at once each look up.
  template <class LookUp>
  const Value* findOrInsert(std::string_view key, LookUp&& lookUp) {
    if (const Value* found = find(key)) return found;
    std::optional<Value> answer = std::forward<LookUp>(lookUp)();
    return answer ? &insert(key, std::move(*answer)) : nullptr;
  }

 private:
  struct Entry {
    std::string key;
    NameWords words;
    mutable std::atomic<const Value*> value{nullptr};

    const Value& set(Value made) const {
      auto answer = std::make_unique<const Value>(std::move(made));
      const Value* expected = nullptr;
      if (value.compare_exchange_strong(expected, answer.get(), std::memory_order_acq_rel,
                                        std::memory_order_acquire)) {
        return *answer.release();
      }
      return *expected;
    }
  };
  struct Table {
    std::size_t mask;  // the number of slots less one, a power of two less one
    std::unique_ptr<std::atomic<const Entry*>[]> slots;
    // The table this one replaced, left to the readers still probing it and
    // kept reachable from here, so that it is held, not lost.
    const Table* replaced;
  };

  [[nodiscard]] const Entry* entryOf(std::string_view key) const noexcept {
    const Table* table = table_.load(std::memory_order_acquire);
    if (!table) return nullptr;
    const NameWords words(key);
    for (std::size_t at = words.hash() & table->mask;; at = (at + 1) & table->mask) {
      const Entry* entry = table->slots[at].load(std::memory_order_acquire);
      if (!entry) return nullptr;
      if (entry->words == words && (words.size <= 16 || entry->key == key)) return entry;
    }
  }

  // The entry under `key`, added when there is none. Under the lock.
  const Entry& add(std::string_view key) {
    if (const Entry* entry = entryOf(key)) return *entry;
    const Table* table = table_.load(std::memory_order_relaxed);
    if (!table || 2 * (count_ + 1) > table->mask + 1) table = grow(table);
    const Entry* entry = new Entry{std::string(key), NameWords(key)};
    place(*table, entry);
    ++count_;
    return *entry;
  }

  static void place(const Table& table, const Entry* entry) noexcept {
    std::size_t at = entry->words.hash() & table.mask;
    while (table.slots[at].load(std::memory_order_relaxed)) at = (at + 1) & table.mask;
    table.slots[at].store(entry, std::memory_order_release);
  }

  const Table* grow(const Table* old) {
    const std::size_t size = old ? 2 * (old->mask + 1) : 64;
    auto* table = new Table{size - 1, std::make_unique<std::atomic<const Entry*>[]>(size), old};
    if (old) {
      for (std::size_t i = 0; i <= old->mask; ++i) {
        if (const Entry* entry = old->slots[i].load(std::memory_order_relaxed)) {
          place(*table, entry);
        }
      }
    }
    table_.store(table, std::memory_order_release);
    return table;
  }

  std::atomic<const Table*> table_{nullptr};
  std::size_t count_ = 0;  // written under the lock only
};

}  // namespace solvane::detail

#endif  // SOLVANE_SRC_ZONES_ANSWERCACHE_H_
