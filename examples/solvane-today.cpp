// solvane-today: the country, place and sun events of time zones for a day.
//
//   solvane-today [ZONE ...] [--date YYYY-MM-DD] [--json]
//
// For each zone (none given: the system's zone) it prints the zone.tab zone
// its name stands for (an old name or link resolved), that zone's countries,
// its principal place from the tz database's zone table, and the day there
// in the zone's local time: sunrise and sunset, the dawns and dusks, golden
// hour, solar noon and day length (the sun API), the sun now when the day is
// today, and the almanac functions' four events. Each zone is made the
// process default zone in turn for the almanac functions, which take the day
// from it.
#include <solvane/Solvane.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using solvane::CLLocation;
using solvane::NSTimeZone;
using std::chrono::system_clock;
using Instant = std::optional<system_clock::time_point>;

constexpr const char* kUsage = "usage: solvane-today [ZONE ...] [--date YYYY-MM-DD] [--json]\n";

constexpr const char* kHelp =
    "Prints, for each time zone given (none: the system's zone), the zone of the\n"
    "tz database's zone table that its name stands for (US/Eastern stands for\n"
    "America/New_York), its ISO 3166 country code and name, every country the\n"
    "zone covers, its approximate location from the zone table, and the day\n"
    "there, in the zone's local time, in time order:\n"
    "\n"
    "  astronomical, nautical, civil dawn   the sun's centre 18, 12, 6 degrees\n"
    "                                       below the horizon, rising\n"
    "  sunrise, sunset                      the sun's upper edge on the horizon\n"
    "                                       (centre 50' below: refraction, radius)\n"
    "  golden hour ends, begins             the sun's centre 6 degrees up\n"
    "  solar noon                           the sun on the meridian, and how high\n"
    "  civil, nautical, astronomical dusk   as the dawns, setting\n"
    "\n"
    "then the day length (time with the sun up), the sun now when the day is\n"
    "today, and the library's almanac functions (sunriseDate, sunsetDate: the\n"
    "centre on the horizon; dawnDate, duskDate: 7 degrees up).\n"
    "\n"
    "options:\n"
    "  --date YYYY-MM-DD  the day (default: today in each zone)\n"
    "  --json             a JSON array, one object per zone\n"
    "  --help             this text\n";

struct Options {
  std::vector<std::shared_ptr<const NSTimeZone>> zones;
  std::optional<std::chrono::year_month_day> date;
  bool json = false;
};

int usageError(const std::string& message) {
  std::fprintf(stderr, "solvane-today: %s\n%s", message.c_str(), kUsage);
  return 2;
}

std::optional<std::chrono::year_month_day> parseDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int year = 0;
  unsigned month = 0, day = 0;
  auto number = [&](std::size_t at, std::size_t length, auto& value) {
    const char* end = text.data() + at + length;
    auto [ptr, ec] = std::from_chars(text.data() + at, end, value);
    return ec == std::errc() && ptr == end;
  };
  if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day)) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month),
                                         std::chrono::day(day)};
  if (!date.ok()) return std::nullopt;
  return date;
}

struct Event {
  const char* key;    // JSON key
  const char* label;  // text label
  const char* note;   // what it is, in the text output
  Instant when;
};

std::string offsetText(int secondsFromGMT, bool colon) {
  const int magnitude = std::abs(secondsFromGMT);
  char text[16];
  std::snprintf(text, sizeof text, colon ? "%c%02d:%02d" : "%c%02d%02d",
                secondsFromGMT < 0 ? '-' : '+', magnitude / 3600, magnitude / 60 % 60);
  return text;
}

// Local civil time of `instant` in `zone`: "2026-12-22T06:47:12+09:00" or
// the time of day alone.
std::string localText(system_clock::time_point instant, const NSTimeZone& zone, bool iso) {
  using namespace std::chrono;
  const int offset = zone.secondsFromGMTForDate(instant);
  const auto local = floor<seconds>(instant) + seconds(offset);
  const auto day = floor<days>(local);
  const year_month_day ymd(day);
  const hh_mm_ss<seconds> time(local - day);
  char text[64];
  if (iso) {
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d%s", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()),
                  offsetText(offset, true).c_str());
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d %s", int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()),
                  offsetText(offset, false).c_str());
  }
  return text;
}

std::string dateText(std::chrono::year_month_day date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                unsigned(date.day()));
  return text;
}

std::string jsonString(std::string_view text) {
  std::string result = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      result += '\\';
      result += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      result += escaped;
    } else {
      result += c;
    }
  }
  return result + "\"";
}

std::string degreesText(double degrees, char positive, char negative) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f\u00B0 %c", std::fabs(degrees),
                degrees < 0 ? negative : positive);
  return text;
}

// `text` padded with blanks to `width` characters (not bytes).
std::string padded(std::string_view text, std::size_t width) {
  std::size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  std::string result(text);
  if (characters < width) result.append(width - characters, ' ');
  return result;
}

// One elevation's day, as the example names and explains it.
struct Elevation {
  const char* key;           // JSON key
  const char* risingLabel;   // text label of the rising crossing
  const char* settingLabel;  // and of the setting one
  const char* note;          // what the elevation is
  const char* alwaysAbove;   // the day without a crossing, in words
  const char* alwaysBelow;
  solvane::SunTimes times;
};

const char* stateName(solvane::SunState state) {
  switch (state) {
    case solvane::SunState::crosses:
      return "crosses";
    case solvane::SunState::alwaysAbove:
      return "alwaysAbove";
    case solvane::SunState::alwaysBelow:
      return "alwaysBelow";
  }
  return "crosses";
}

const char* phaseName(solvane::SunPhase phase) {
  switch (phase) {
    case solvane::SunPhase::day:
      return "day";
    case solvane::SunPhase::civilTwilight:
      return "civil twilight";
    case solvane::SunPhase::nauticalTwilight:
      return "nautical twilight";
    case solvane::SunPhase::astronomicalTwilight:
      return "astronomical twilight";
    case solvane::SunPhase::night:
      return "night";
  }
  return "night";
}

// The sun at the moment the program runs, for a day that is today.
struct Now {
  system_clock::time_point when;
  solvane::SunPosition position;
  solvane::SunPhase phase;
  std::optional<solvane::SunCrossing> next;  // of the sunrise or civil-twilight elevation
  const char* nextWhat = nullptr;
};

struct Report {
  std::shared_ptr<const NSTimeZone> zone;
  std::optional<solvane::ZoneLocation> place;  // the zone.tab zone the name stands for
  std::optional<std::string> country;
  std::optional<std::string> countryName;
  std::shared_ptr<const CLLocation> location;
  std::optional<std::string> coordinates;
  std::chrono::year_month_day date;
  int secondsFromGMT = 0;  // at noon of the day
  std::optional<solvane::SunDay> day;
  std::vector<Elevation> elevations;
  std::optional<Now> now;
  std::vector<Event> almanac;
};

Report report(std::shared_ptr<const NSTimeZone> zone,
              std::optional<std::chrono::year_month_day> requested) {
  using namespace std::chrono;
  NSTimeZone::setDefaultTimeZone(zone);
  Report r;
  r.zone = zone;
  const auto now = system_clock::now();
  // The name as given, resolved: US/Eastern answers as America/New_York.
  r.place = solvane::zoneLocation(*zone);
  if (r.place) {
    r.country = r.place->countryCode;
    r.countryName = solvane::countryName(r.place->countryCode);
    r.location = std::make_shared<const CLLocation>(r.place->coordinate, now);
    if (auto record = solvane::QV_timeZoneDictForTimeZoneName(r.place->zoneName)) {
      r.coordinates = record->coordinates;
    }
  }

  const year_month_day today(floor<days>(now + seconds(zone->secondsFromGMTForDate(now))));
  r.date = requested ? *requested : today;
  // Noon of that day in the zone: its calendar day is the day asked for.
  const auto noonAsUtc = sys_days(r.date) + hours(12);
  const auto noon = noonAsUtc - seconds(zone->secondsFromGMTForDate(noonAsUtc));
  r.secondsFromGMT = zone->secondsFromGMTForDate(noon);
  if (!r.location) return r;

  const solvane::CLLocationCoordinate2D place = r.location->coordinate();
  const solvane::SunDay day = solvane::sunDay(place, r.date, *zone);
  r.day = day;
  r.elevations = {
      {"astronomicalTwilight", "astronomical dawn", "astronomical dusk",
       "sun 18\u00B0 below the horizon",
       "the sun does not reach 18\u00B0 below the horizon: no astronomical night",
       "the sun stays more than 18\u00B0 below the horizon", day.astronomicalTwilight},
      {"nauticalTwilight", "nautical dawn", "nautical dusk", "sun 12\u00B0 below the horizon",
       "the sun does not reach 12\u00B0 below the horizon",
       "the sun stays more than 12\u00B0 below the horizon", day.nauticalTwilight},
      {"civilTwilight", "civil dawn", "civil dusk", "sun 6\u00B0 below the horizon",
       "the sun does not reach 6\u00B0 below the horizon: no night",
       "the sun stays more than 6\u00B0 below the horizon", day.civilTwilight},
      {"sunrise", "sunrise", "sunset", "upper edge on the horizon", "polar day, the sun stays up",
       "polar night, the sun stays down", day.sunrise},
      {"goldenHour", "golden hour ends", "golden hour begins", "sun 6\u00B0 above the horizon",
       "the sun stays above 6\u00B0: no golden hour", "the sun stays below 6\u00B0",
       day.goldenHour},
  };

  if (r.date == today) {
    Now n;
    n.when = now;
    n.position = solvane::sunPosition(place, now);
    n.phase = solvane::sunPhase(place, now);
    // The change a scheduler waits for: the next sunrise or sunset, or
    // civil dawn or dusk, whichever comes first.
    const auto sunrise = solvane::nextSunCrossing(place, now, solvane::kSunriseElevation);
    const auto civil = solvane::nextSunCrossing(place, now, solvane::kCivilTwilightElevation);
    if (sunrise && (!civil || sunrise->when <= civil->when)) {
      n.next = sunrise;
      n.nextWhat = sunrise->direction == solvane::SunDirection::rising ? "sunrise" : "sunset";
    } else if (civil) {
      n.next = civil;
      n.nextWhat = civil->direction == solvane::SunDirection::rising ? "civil dawn" : "civil dusk";
    }
    r.now = n;
  }

  const CLLocation atNoon(place, noon);
  r.almanac = {
      {"sunriseDate", "sunrise", nullptr, solvane::sunriseDate(atNoon)},
      {"sunsetDate", "sunset", nullptr, solvane::sunsetDate(atNoon)},
      {"dawnDate", "dawn (7\u00B0 up)", nullptr, solvane::dawnDate(atNoon)},
      {"duskDate", "dusk (7\u00B0 up)", nullptr, solvane::duskDate(atNoon)},
  };
  return r;
}

std::string durationText(std::chrono::seconds length) {
  const long minutes = static_cast<long>(length.count() / 60);
  char text[32];
  std::snprintf(text, sizeof text, "%ld h %02ld min", minutes / 60, minutes % 60);
  return text;
}

void printText(const Report& r) {
  const NSTimeZone& zone = *r.zone;
  if (r.place && r.place->zoneName != zone.name()) {
    std::printf("%s (%s)\n", r.place->zoneName.c_str(), zone.name().c_str());
  } else {
    std::printf("%s\n", zone.name().c_str());
  }
  if (r.country) {
    std::printf("  country     %s%s%s\n", r.country->c_str(), r.countryName ? ", " : "",
                r.countryName.value_or("").c_str());
    if (r.place->countryCodes.size() > 1) {
      std::string codes;
      for (const std::string& code : r.place->countryCodes) {
        codes += (codes.empty() ? "" : ", ") + code;
      }
      std::printf("  countries   %s\n", codes.c_str());
    }
  } else {
    std::printf("  country     none: %s is not listed in the zone table\n", zone.name().c_str());
  }
  if (r.location) {
    const auto c = r.location->coordinate();
    std::printf("  location    %s %s (%s)\n", degreesText(c.latitude, 'N', 'S').c_str(),
                degreesText(c.longitude, 'E', 'W').c_str(), r.coordinates.value_or("").c_str());
  } else {
    std::printf("  location    none\n");
  }
  std::printf("  date        %s (UTC%s)\n", dateText(r.date).c_str(),
              offsetText(r.secondsFromGMT, true).c_str());
  if (!r.location || !r.day) {
    std::printf("  sun         none: no location for this zone\n\n");
    return;
  }
  // The day's events in time order; then each elevation that is not
  // crossed, in words.
  struct Line {
    system_clock::time_point when;
    std::string label, note;
  };
  std::vector<Line> lines;
  std::vector<std::string> words;
  for (const Elevation& e : r.elevations) {
    if (e.times.rising) lines.push_back({*e.times.rising, e.risingLabel, e.note});
    if (e.times.setting) lines.push_back({*e.times.setting, e.settingLabel, e.note});
    if (e.times.state == solvane::SunState::alwaysAbove) {
      words.push_back(std::string(e.risingLabel) + ", " + e.settingLabel + ": none, " +
                      e.alwaysAbove);
    } else if (e.times.state == solvane::SunState::alwaysBelow) {
      words.push_back(std::string(e.risingLabel) + ", " + e.settingLabel + ": none, " +
                      e.alwaysBelow);
    } else if (!e.times.rising || !e.times.setting) {
      words.push_back(std::string(e.times.rising ? e.settingLabel : e.risingLabel) +
                      ": none in this day");
    }
  }
  if (r.day->solarNoon) {
    char note[64];
    std::snprintf(note, sizeof note, "sun %.2f\u00B0 high", r.day->noonElevation);
    lines.push_back({*r.day->solarNoon, "solar noon", note});
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return a.when < b.when; });
  for (const Line& line : lines) {
    std::printf("  %s %s  %s\n", padded(line.label, 18).c_str(),
                localText(line.when, zone, false).c_str(), line.note.c_str());
  }
  for (const std::string& w : words) std::printf("  %s\n", w.c_str());
  std::printf("  %s %s\n", padded("day length", 18).c_str(), durationText(r.day->daylight).c_str());
  if (r.now) {
    const Now& n = *r.now;
    std::printf("  %s %s  sun %.2f\u00B0 high, azimuth %.1f\u00B0, %s", padded("now", 18).c_str(),
                localText(n.when, zone, false).c_str(), n.position.elevation, n.position.azimuth,
                phaseName(n.phase));
    if (n.next) {
      std::printf("; next %s %s", n.nextWhat, localText(n.next->when, zone, true).c_str());
    }
    std::printf("\n");
  }
  std::printf("  %s", padded("almanac", 18).c_str());
  for (const Event& e : r.almanac) {
    std::printf(" %s %s", e.label,
                e.when ? localText(*e.when, zone, false).substr(0, 8).c_str() : "none");
    std::printf("%s", &e == &r.almanac.back() ? "\n" : ",");
  }
  std::printf("\n");
}

std::string jsonInstant(const Instant& when, const NSTimeZone& zone) {
  return when ? jsonString(localText(*when, zone, true)) : "null";
}

void printJson(const Report& r, bool last) {
  const NSTimeZone& zone = *r.zone;
  std::printf("  {\"zone\": %s, ", jsonString(zone.name()).c_str());
  std::printf("\"listedZone\": %s, ", r.place ? jsonString(r.place->zoneName).c_str() : "null");
  std::printf("\"country\": %s, ", r.country ? jsonString(*r.country).c_str() : "null");
  std::printf("\"countryName\": %s, ", r.countryName ? jsonString(*r.countryName).c_str() : "null");
  std::string countries;
  for (const std::string& code : r.place ? r.place->countryCodes : std::vector<std::string>{}) {
    countries += (countries.empty() ? "" : ", ") + jsonString(code);
  }
  std::printf("\"countries\": [%s], ", countries.c_str());
  if (r.location) {
    const auto c = r.location->coordinate();
    std::printf("\"location\": {\"latitude\": %.17g, \"longitude\": %.17g, \"iso6709\": %s}, ",
                c.latitude, c.longitude,
                r.coordinates ? jsonString(*r.coordinates).c_str() : "null");
  } else {
    std::printf("\"location\": null, ");
  }
  std::printf("\"date\": \"%s\", \"utcOffset\": \"%s\", ", dateText(r.date).c_str(),
              offsetText(r.secondsFromGMT, true).c_str());
  if (r.day) {
    const solvane::SunDay& d = *r.day;
    std::printf("\"sun\": {\"dayStart\": %s, \"dayEnd\": %s, ", jsonInstant(d.start, zone).c_str(),
                jsonInstant(d.end, zone).c_str());
    const std::pair<const char*, const solvane::SunTimes*> all[] = {
        {"sunrise", &d.sunrise},
        {"civilTwilight", &d.civilTwilight},
        {"nauticalTwilight", &d.nauticalTwilight},
        {"astronomicalTwilight", &d.astronomicalTwilight},
        {"goldenHour", &d.goldenHour},
        {"blueHour", &d.blueHour}};
    for (const auto& [key, times] : all) {
      std::printf("\"%s\": {\"rising\": %s, \"setting\": %s, \"state\": \"%s\"}, ", key,
                  jsonInstant(times->rising, zone).c_str(),
                  jsonInstant(times->setting, zone).c_str(), stateName(times->state));
    }
    std::printf("\"solarNoon\": %s, ", jsonInstant(d.solarNoon, zone).c_str());
    if (std::isnan(d.noonElevation)) {
      std::printf("\"noonElevation\": null, ");
    } else {
      std::printf("\"noonElevation\": %.4f, ", d.noonElevation);
    }
    std::printf("\"solarMidnight\": %s, ", jsonInstant(d.solarMidnight, zone).c_str());
    std::printf("\"daylightSeconds\": %lld}, ", static_cast<long long>(d.daylight.count()));
  } else {
    std::printf("\"sun\": null, ");
  }
  if (r.now) {
    const Now& n = *r.now;
    std::printf("\"now\": {\"time\": %s, \"elevation\": %.4f, \"azimuth\": %.4f, \"phase\": %s, ",
                jsonInstant(n.when, zone).c_str(), n.position.elevation, n.position.azimuth,
                jsonString(phaseName(n.phase)).c_str());
    if (n.next) {
      std::printf("\"next\": {\"what\": %s, \"time\": %s}}, ", jsonString(n.nextWhat).c_str(),
                  jsonInstant(n.next->when, zone).c_str());
    } else {
      std::printf("\"next\": null}, ");
    }
  } else {
    std::printf("\"now\": null, ");
  }
  if (r.location) {
    std::printf("\"almanac\": {");
    for (std::size_t i = 0; i < r.almanac.size(); ++i) {
      std::printf("%s\"%s\": %s", i ? ", " : "", r.almanac[i].key,
                  jsonInstant(r.almanac[i].when, zone).c_str());
    }
    std::printf("}}%s\n", last ? "" : ",");
  } else {
    std::printf("\"almanac\": null}%s\n", last ? "" : ",");
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::printf("%s\n%s", kUsage, kHelp);
      return 0;
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument == "--date" || argument.starts_with("--date=")) {
      std::string_view value;
      if (argument == "--date") {
        if (i + 1 >= argc) return usageError("--date needs a date, YYYY-MM-DD");
        value = argv[++i];
      } else {
        value = argument.substr(7);
      }
      options.date = parseDate(value);
      if (!options.date) {
        return usageError("not a date: \"" + std::string(value) + "\" (expected YYYY-MM-DD)");
      }
    } else if (argument.starts_with("-") && argument.size() > 1) {
      return usageError("unknown option " + std::string(argument));
    } else {
      auto zone = NSTimeZone::timeZoneWithName(argument);
      if (!zone) return usageError("unknown time zone \"" + std::string(argument) + "\"");
      options.zones.push_back(std::move(zone));
    }
  }
  if (options.zones.empty()) options.zones.push_back(NSTimeZone::systemTimeZone());
  // Each zone asks for its record and the name tables several times (zone,
  // country name, ISO 6709 text): keep the tables once rather than read the
  // files for every question.
  solvane::preloadTimeZoneLocationTable();

  if (options.json) std::printf("[\n");
  for (std::size_t i = 0; i < options.zones.size(); ++i) {
    const Report r = report(options.zones[i], options.date);
    if (options.json) {
      printJson(r, i + 1 == options.zones.size());
    } else {
      printText(r);
    }
  }
  if (options.json) std::printf("]\n");
  return 0;
}
