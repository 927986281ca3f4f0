// Prints the version string and the zone record of Asia/Tokyo.
#include <solvane/Solvane.h>

#include <cstdio>

int main() {
  std::fputs(reinterpret_cast<const char*>(SolvaneVersionString), stdout);
  const auto record = solvane::QV_timeZoneDictForTimeZoneName("Asia/Tokyo");
  if (!record) return 1;
  std::printf("%s %s\n", record->countryCode.c_str(), record->coordinates.c_str());
  return 0;
}
