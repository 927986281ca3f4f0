// The location table lock: one process-wide recursive lock.
#ifndef SOLVANE_SRC_OS_LOCK_H_
#define SOLVANE_SRC_OS_LOCK_H_

#include <pthread.h>

#include <mutex>
#include <new>

namespace solvane::platform {

// Guards every location table: the tz tables, the place tables, the caches' writers.
//
// Created on first use and intentionally leaked, so that no destructor runs
// at exit while another thread may still hold it.
//
// Fork-safe: fork() waits until no thread holds it, and the child gets a
// fresh, unheld lock. Unlocking the child's copy would not do: a recursive
// mutex remembers its owner's thread id, and the thread that forked has
// another id in the child. The handlers are registered with the lock itself,
// on first use, so nothing runs at load time.
inline std::recursive_mutex& locationTableLock() noexcept {
  static std::recursive_mutex* const lock = [] {
    auto* created = new std::recursive_mutex;
    ::pthread_atfork([] { locationTableLock().lock(); }, [] { locationTableLock().unlock(); },
                     [] { new (&locationTableLock()) std::recursive_mutex; });
    return created;
  }();
  return *lock;
}

}  // namespace solvane::platform

#endif  // SOLVANE_SRC_OS_LOCK_H_
