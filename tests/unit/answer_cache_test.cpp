// The zone-name queries' lock-free answer cache: every answer stored is found
// again, through the table's growth, while other threads read it.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os/Lock.h"
#include "zones/AnswerCache.h"

namespace solvane::detail {
namespace {

// Names that share their first and last 8 bytes and length but for one
// byte in the middle (which only a full compare tells apart), short ones
// padded with zeros, and one empty.
std::vector<std::string> cacheKeys() {
  std::vector<std::string> keys{"", "A", "UTC", "Asia/Tokyo", "America/New_York"};
  for (int i = 0; i < 300; ++i) {
    keys.push_back("America/Argentina/" + std::to_string(1000 + i) + "/Buenos_Aires");
    keys.push_back("Zone/" + std::to_string(i));
  }
  return keys;
}

TEST(AnswerCacheTest, EveryAnswerStoredIsFoundAndTheFirstStays) {
  static constinit AnswerCache<std::string> cache;
  const std::vector<std::string> keys = cacheKeys();
  EXPECT_EQ(cache.find("Asia/Tokyo"), nullptr);
  {
    std::lock_guard<std::recursive_mutex> lock(platform::locationTableLock());
    for (const std::string& key : keys) cache.insert(key, "answer of " + key);
    cache.insert("Asia/Tokyo", "a later answer");
  }
  for (const std::string& key : keys) {
    const std::string* found = cache.find(key);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(*found, "answer of " + key);
  }
  for (const char* absent : {"Asia/Tokyo ", "Asia/Toky", "America/Argentina/1000/Buenos_Airez",
                             "America/Argentina/1300/Buenos_Aires", "Zone/300", "B"}) {
    EXPECT_EQ(cache.find(absent), nullptr) << absent;
  }
}

TEST(AnswerCacheTest, ReadersSeeWholeAnswersWhileTheTableGrows) {
  static constinit AnswerCache<std::vector<std::string>> cache;
  const std::vector<std::string> keys = cacheKeys();
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      while (!done.load()) {
        for (const std::string& key : keys) {
          const std::vector<std::string>* found = cache.find(key);
          if (found && (found->size() != 2 || (*found)[0] != key || (*found)[1] != key)) ++wrong;
        }
      }
    });
  }
  for (const std::string& key : keys) {
    std::lock_guard<std::recursive_mutex> lock(platform::locationTableLock());
    cache.insert(key, {key, key});
  }
  done = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong, 0);
  for (const std::string& key : keys) EXPECT_NE(cache.find(key), nullptr) << key;
}

// A reserved name has no answer until one is stored; threads storing at
// once, without the lock, all get the first one stored.
TEST(AnswerCacheTest, AReservedNameKeepsTheFirstAnswerStored) {
  static constinit AnswerCache<std::string> cache;
  {
    std::lock_guard<std::recursive_mutex> lock(platform::locationTableLock());
    cache.reserve("Asia/Tokyo");
    cache.reserve("America/Argentina/Buenos_Aires");
  }
  EXPECT_EQ(cache.find("Asia/Tokyo"), nullptr);
  for (const char* key : {"Asia/Tokyo", "America/Argentina/Buenos_Aires"}) {
    std::vector<const std::string*> stored(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < stored.size(); ++t) {
      threads.emplace_back([&, t] { stored[t] = &cache.insert(key, std::to_string(t)); });
    }
    for (std::thread& thread : threads) thread.join();
    for (const std::string* answer : stored) EXPECT_EQ(answer, cache.find(key)) << key;
  }
}

}  // namespace
}  // namespace solvane::detail
