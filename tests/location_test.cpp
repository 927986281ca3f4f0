// The location record, CLLocation: it holds what it was given.
#include <gtest/gtest.h>

#include <chrono>

#include "solvane/CLLocation.h"
#include "test_support.h"

namespace solvane {
namespace {

using testing::utc;

TEST(LocationTest, HoldsWhatItWasGiven) {
  const auto before = std::chrono::system_clock::now();
  const CLLocation now(100.0, -200.0);  // no range check
  EXPECT_EQ(now.coordinate().latitude, 100.0);
  EXPECT_EQ(now.coordinate().longitude, -200.0);
  EXPECT_GE(now.timestamp(), before);
  EXPECT_LE(now.timestamp(), std::chrono::system_clock::now());

  const CLLocation then({35.0, 139.0}, utc(2016, 6, 21));
  EXPECT_EQ(then.timestamp(), utc(2016, 6, 21));
}

}  // namespace
}  // namespace solvane
