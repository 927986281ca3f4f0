// The version symbols of Solvane_vers.h against CMakeLists.txt's project().
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "solvane/Solvane_vers.h"

namespace solvane {
namespace {

// The version declared in CMakeLists.txt's project(): its major number in
// the what(1) marker, major.minor as the number.
TEST(VersionTest, SymbolsHoldTheProjectVersion) {
  const std::string expected =
      "@(#)PROGRAM:Solvane  PROJECT:Solvane-" + std::to_string(SOLVANE_TEST_VERSION_MAJOR) + "\n";
  EXPECT_EQ(std::memcmp(SolvaneVersionString, expected.c_str(), expected.size() + 1), 0);
  EXPECT_EQ(SolvaneVersionNumber, SOLVANE_TEST_VERSION_NUMBER);
}

}  // namespace
}  // namespace solvane
