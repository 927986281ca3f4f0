// The floor of a cached answer, shared by the benchmark programs.
#ifndef SOLVANE_BENCH_CACHED_FIND_H_
#define SOLVANE_BENCH_CACHED_FIND_H_

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

// A find and a copy under a recursive mutex, not inlined, as the library's
// call is not, so that nothing of it is hoisted out of a benchmark loop.
template <class Value>
[[gnu::noinline]] std::optional<Value> cachedFind(
    std::recursive_mutex& lock, const std::unordered_map<std::string, Value>& cache,
    const std::string& key) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  auto found = cache.find(key);
  if (found == cache.end()) return std::nullopt;
  return found->second;
}

#endif  // SOLVANE_BENCH_CACHED_FIND_H_
