// solvane zone [NAME ...]: for each zone name (none: --zone's or the
// system's), the zone.tab zone it stands for, its country code and name,
// every zone1970.tab country, the coordinate and zone.tab's comment, and
// where the zone's people are (zonePeople).
#include <solvane/NSTimeZone+QVCLLocation.h>
#include <solvane/Places.h>
#include <solvane/TimeZoneLocation.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "Place.h"
#include "Subcommands.h"
#include "SunText.h"
#include "render/Json.h"

namespace solvane::cli {

std::span<const OptionRule> zoneOptions() noexcept { return {}; }

int runZone(Invocation& invocation) {
  std::vector<std::string> names = invocation.operands;
  for (const std::string& name : invocation.options.values("--zone")) names.push_back(name);
  // "FILE:LINE" when the config file named the zone (NAMEs drop its --zone).
  const std::optional<std::string> config =
      invocation.operands.empty() ? invocation.options.origin("--zone") : std::nullopt;
  if (names.empty()) {
    if (const auto tz = unreadableTZ()) throw unreadableTZError(*tz);
    names.push_back(NSTimeZone::systemTimeZone()->name());
  }
  preloadTimeZoneLocationTable();
  struct Answer {
    std::string name;
    std::optional<ZoneLocation> location;
    std::optional<ZonePeople> people;
  };
  std::vector<Answer> answers;
  for (const std::string& name : names) {
    // A name the tz database has, or one zone.tab's links know.
    auto location = zoneLocation(name);
    if (!location && !NSTimeZone::timeZoneWithName(name)) {
      throw usageError("NAME", "unknown time zone " + quotedInput(name) +
                                   " (a tz database name such as Europe/Paris)");
    }
    std::optional<ZonePeople> people = zonePeople(name);
    if (!people) requirePlaceData(PlaceData::zonePeople);
    answers.push_back({name, std::move(location), std::move(people)});
  }

  if (invocation.options.has("--json")) {
    JsonWriter json;
    json.beginArray();
    for (const Answer& a : answers) {
      json.beginObject();
      json.key("name").string(a.name);
      json.key("config").string(config);
      if (!a.location) {
        json.key("canonical").null().key("country").null().key("country_name").null();
        json.key("countries").beginArray().endArray();
        json.key("location").null().key("comment").null().key("people").null();
        json.endObject();
        continue;
      }
      const ZoneLocation& z = *a.location;
      json.key("canonical").string(z.zoneName);
      json.key("country").string(z.countryCode);
      json.key("country_name").string(countryName(z.countryCode));
      json.key("countries").beginArray();
      for (const std::string& code : z.countryCodes) {
        json.beginObject().key("code").string(code).key("name").string(countryName(code));
        json.endObject();
      }
      json.endArray();
      json.key("location").beginObject();
      json.key("latitude").number(z.coordinate.latitude, 6);
      json.key("longitude").number(z.coordinate.longitude, 6);
      json.key("iso6709").string(zoneISO6709(z.zoneName).value_or(""));
      json.endObject();
      json.key("comment").string(z.comment.empty() ? std::nullopt : std::optional(z.comment));
      json.key("people");
      if (a.people) {
        const ZonePeople& p = *a.people;
        json.beginObject();
        json.key("latitude").number(p.point.latitude, 4);
        json.key("longitude").number(p.point.longitude, 4);
        json.key("population").number(static_cast<double>(p.population), 0);
        json.key("radius_km_p90").number(p.radiusKmP90, 1);
        json.key("sun_error_minutes_p50").number(p.sunErrorMinutesP50, 1);
        json.key("sun_error_minutes_p90").number(p.sunErrorMinutesP90, 1);
        json.key("zone_tab_sun_error_minutes_p90").number(p.zoneTabSunErrorMinutesP90, 1);
        json.endObject();
      } else {
        json.null();
      }
      json.endObject();
    }
    json.endArray();
    std::fputs(json.text().c_str(), invocation.out);
    return kExitTrue;
  }
  std::FILE* out = invocation.out;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const Answer& a = answers[i];
    if (i) std::fputc('\n', out);
    std::fprintf(out, "%s\n", a.name.c_str());
    if (config) std::fprintf(out, "  config      --zone in %s\n", config->c_str());
    if (!a.location) {
      std::fprintf(out, "  canonical   none: %s stands for no zone of the zone table\n",
                   a.name.c_str());
      continue;
    }
    const ZoneLocation& z = *a.location;
    std::fprintf(out, "  canonical   %s\n", z.zoneName.c_str());
    const auto name = countryName(z.countryCode);
    std::fprintf(out, "  country     %s%s%s\n", z.countryCode.c_str(), name ? ", " : "",
                 name.value_or("").c_str());
    std::string countries;
    for (const std::string& code : z.countryCodes) {
      countries += (countries.empty() ? "" : "; ") + code;
      if (auto codeName = countryName(code)) countries += ", " + *codeName;
    }
    std::fprintf(out, "  countries   %s\n", countries.c_str());
    std::fprintf(out, "  location    %s (%s)\n", coordinateText(z.coordinate).c_str(),
                 zoneISO6709(z.zoneName).value_or("").c_str());
    if (!z.comment.empty()) std::fprintf(out, "  comment     %s\n", z.comment.c_str());
    if (a.people) {
      const ZonePeople& p = *a.people;
      std::fprintf(out, "  people      %s, %llu people, 90 %% within %.0f km\n",
                   coordinateText(p.point).c_str(), static_cast<unsigned long long>(p.population),
                   p.radiusKmP90);
      std::fprintf(out,
                   "  sun error   %.0f min for half of them, %.0f min for 90 %% (%.0f min from "
                   "the zone table's place)\n",
                   p.sunErrorMinutesP50, p.sunErrorMinutesP90, p.zoneTabSunErrorMinutesP90);
    }
  }
  return kExitTrue;
}

}  // namespace solvane::cli
