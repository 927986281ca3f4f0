// The C interface's buffers, in this process so that the sanitizer builds
// watch every byte it writes: each text is copied into heap blocks of exactly
// the size given, around the size it needs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "solvane/NSTimeZone.h"
#include "solvane/solvane_c.h"

namespace {

using TextQuery = std::function<solvane_status(char* buffer, size_t size)>;

// `query` into blocks of size - 2 .. size + 1, where `text` with its NUL
// takes `size` bytes.
void expectExactBuffers(const TextQuery& query, const std::string& text) {
  const std::size_t needed = text.size() + 1;
  for (std::size_t size = needed > 2 ? needed - 2 : 1; size <= needed + 1; ++size) {
    SCOPED_TRACE(size);
    auto buffer = std::make_unique<char[]>(size);
    std::memset(buffer.get(), 'x', size);
    if (size >= needed) {
      EXPECT_EQ(query(buffer.get(), size), SOLVANE_OK);
      EXPECT_EQ(std::string(buffer.get()), text);
    } else {
      EXPECT_EQ(query(buffer.get(), size), SOLVANE_INVALID_ARGUMENT);
      EXPECT_EQ(buffer[0], '\0');
    }
  }
}

TEST(CInterfaceTest, SystemZoneNameFillsExactlyTheBufferGiven) {
  const std::string name = solvane::NSTimeZone::systemTimeZone()->name();
  expectExactBuffers(solvane_system_zone_name, name);
  char untouched = 'x';
  EXPECT_EQ(solvane_system_zone_name(&untouched, 0), SOLVANE_INVALID_ARGUMENT);
  EXPECT_EQ(untouched, 'x');
  EXPECT_EQ(solvane_system_zone_name(nullptr, 64), SOLVANE_INVALID_ARGUMENT);
}

TEST(CInterfaceTest, CountryNameFillsExactlyTheBufferGiven) {
  // Sizes count bytes of UTF-8: "Côte d’Ivoire" takes 16 with its NUL.
  const std::pair<const char*, std::string> countries[] = {
      {"JP", "Japan"}, {"CI", "C\xc3\xb4te d\xe2\x80\x99Ivoire"}};
  for (const auto& [code, name] : countries) {
    SCOPED_TRACE(code);
    expectExactBuffers(
        [code = code](char* buffer, size_t size) {
          return solvane_country_name(code, buffer, size);
        },
        name);
  }
  char one = 'x';
  EXPECT_EQ(solvane_country_name("ZZ", &one, 1), SOLVANE_NOT_FOUND);
  EXPECT_EQ(one, '\0');
}

TEST(CInterfaceTest, ZoneLocationFieldsHoldTheirTerminators) {
  // The longest zone.tab name, 30 bytes.
  solvane_zone_location location;
  std::memset(&location, 'x', sizeof location);
  ASSERT_EQ(solvane_zone_location_for_name("America/Argentina/Buenos_Aires", &location),
            SOLVANE_OK);
  EXPECT_STREQ(location.zone_name, "America/Argentina/Buenos_Aires");
  EXPECT_STREQ(location.country_code, "AR");
  const std::string longName(5000, 'A');
  EXPECT_EQ(solvane_zone_location_for_name(longName.c_str(), &location), SOLVANE_NOT_FOUND);
  EXPECT_STREQ(location.zone_name, "");
  EXPECT_TRUE(std::isnan(location.latitude));
}

}  // namespace
