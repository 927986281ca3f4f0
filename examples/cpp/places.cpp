// Where a zone's people are, and places by name and by position.
#include <solvane/Places.h>

#include <cstdio>

int main() {
  if (const auto people = solvane::zonePeople("Asia/Shanghai")) {
    std::printf("Asia/Shanghai's people: %.4f, %.4f, %llu of them, 90 %% within %.0f km\n",
                people->point.latitude, people->point.longitude,
                static_cast<unsigned long long>(people->population), people->radiusKmP90);
    std::printf("the sun within %.0f min for 90 %% of them (zone.tab's Shanghai: %.0f min)\n",
                people->sunErrorMinutesP90, people->zoneTabSunErrorMinutesP90);
  }
  for (const char* text : {"zurich", "Perth", "Perth, GB"}) {
    for (const solvane::Place& place : solvane::findPlaces(text, 1)) {
      std::printf("%s: %s, %s %s, %.5f, %.5f, %s\n", text, place.name.c_str(),
                  place.countryCode.c_str(), place.divisionCode.c_str(), place.coordinate.latitude,
                  place.coordinate.longitude, place.zoneName.c_str());
    }
  }
  if (const auto place = solvane::nearestPlace({45.76, 4.84})) {
    std::printf("nearest to 45.76, 4.84: %s\n", place->name.c_str());
  }
}
