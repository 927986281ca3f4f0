// The location table lock: one process-wide recursive lock.
#ifndef SOLVANE_PLATFORM_LOCK_H_
#define SOLVANE_PLATFORM_LOCK_H_

#include <mutex>

namespace solvane::platform {

// Created on first use and intentionally leaked, so that no destructor runs
// at exit while another thread may still hold it.
inline std::recursive_mutex& locationTableLock() noexcept {
  static std::recursive_mutex* const lock = new std::recursive_mutex;
  return *lock;
}

}  // namespace solvane::platform

#endif  // SOLVANE_PLATFORM_LOCK_H_
