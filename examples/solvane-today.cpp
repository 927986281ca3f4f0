// solvane-today: the country, place and sun events of time zones for a day.
//
//   solvane-today [ZONE ...] [--date YYYY-MM-DD] [--json]
//
// For each zone (none given: the system's zone) it prints the zone.tab zone
// its name stands for (an old name or link resolved), that zone's countries,
// its principal place from the tz database's zone table, and the day's sun
// events there in the zone's local time. Each zone is made the
// process default zone in turn, so that each block is that zone's own day.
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
    "zone covers, its approximate location from the zone table, and the day's\n"
    "sun events there, in the zone's local time:\n"
    "\n"
    "  civil dawn   the sun's centre 6 degrees below the horizon, rising\n"
    "  sunrise      the sun's centre on the horizon (zenith 90), rising\n"
    "  7 deg up     the sun 7 degrees above the horizon, rising (the library's dawnDate)\n"
    "  7 deg up     the sun 7 degrees above the horizon, setting (the library's duskDate)\n"
    "  sunset       the sun's centre on the horizon, setting\n"
    "  civil dusk   the sun's centre 6 degrees below the horizon, setting\n"
    "\n"
    "Published sunrise and sunset times count the sun's upper edge with\n"
    "refraction, and fall about 3 minutes before (rising) or after (setting)\n"
    "these.\n"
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

// Whether the sun stays up or stays down all day when it never reaches the
// horizon: it is up if it passes some zenith above the horizon, down if it
// passes one below.
const char* polarDayOrNight(const CLLocation& location) {
  for (double zenith = 1.0; zenith < 180.0; zenith += 1.0) {
    if (zenith == 90.0) continue;
    if (solvane::dateForSunEvent(location, 0, zenith)) return zenith < 90.0 ? "day" : "night";
  }
  return nullptr;
}

struct Report {
  std::shared_ptr<const NSTimeZone> zone;
  std::optional<solvane::ZoneLocation> place;  // the zone.tab zone the name stands for
  std::optional<std::string> country;
  std::optional<std::string> countryName;
  std::shared_ptr<const CLLocation> location;
  std::optional<std::string> coordinates;
  std::chrono::year_month_day date;
  int secondsFromGMT = 0;  // at noon of the day
  std::vector<Event> events;
  const char* polar = nullptr;  // "day", "night" or none
  std::optional<std::chrono::seconds> dayLength;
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

  r.date = requested ? *requested
                     : year_month_day(floor<days>(now + seconds(zone->secondsFromGMTForDate(now))));
  // Noon of that day in the zone: its calendar day is the day asked for.
  const auto noonAsUtc = sys_days(r.date) + hours(12);
  const auto noon = noonAsUtc - seconds(zone->secondsFromGMTForDate(noonAsUtc));
  r.secondsFromGMT = zone->secondsFromGMTForDate(noon);
  if (!r.location) return r;

  const CLLocation day(r.location->coordinate(), noon);
  r.events = {
      {"civilDawn", "civil dawn", "sun 6\u00B0 below the horizon",
       solvane::dateForSunEvent(day, 0, 96.0)},
      {"sunrise", "sunrise", "sun's centre on the horizon", solvane::sunriseDate(day)},
      {"dawnDate", "7\u00B0 up", "sun 7\u00B0 above the horizon, rising (dawnDate)",
       solvane::dawnDate(day)},
      {"duskDate", "7\u00B0 up", "sun 7\u00B0 above the horizon, setting (duskDate)",
       solvane::duskDate(day)},
      {"sunset", "sunset", "sun's centre on the horizon", solvane::sunsetDate(day)},
      {"civilDusk", "civil dusk", "sun 6\u00B0 below the horizon",
       solvane::dateForSunEvent(day, 1, 96.0)},
  };
  const Instant& rise = r.events[1].when;
  const Instant& set = r.events[4].when;
  if (rise && set) {
    auto length = floor<seconds>(*set - *rise);
    if (length < seconds(0)) length += hours(24);  // the day cuts the span in two
    r.dayLength = length;
  } else if (!rise && !set) {
    r.polar = polarDayOrNight(day);
  }
  return r;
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
  if (!r.location) {
    std::printf("  sun         none: no location for this zone\n\n");
    return;
  }
  // Events that happen in time order, then those that do not.
  std::vector<const Event*> order;
  for (const Event& e : r.events) order.push_back(&e);
  std::stable_sort(order.begin(), order.end(), [](const Event* a, const Event* b) {
    if (a->when && b->when) return *a->when < *b->when;
    return a->when.has_value() && !b->when.has_value();
  });
  for (const Event* e : order) {
    const std::string when = e->when ? localText(*e->when, zone, false) : "none";
    std::printf("  %s  %-15s  %s\n", padded(e->label, 10).c_str(), when.c_str(), e->note);
  }
  if (r.dayLength) {
    const long minutes = static_cast<long>(r.dayLength->count() / 60);
    std::printf("  day length  %ld h %02ld min\n", minutes / 60, minutes % 60);
  } else if (r.polar) {
    std::printf("  day length  none: %s\n", std::string_view(r.polar) == "day"
                                                ? "polar day, the sun stays up"
                                                : "polar night, the sun stays down");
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
  if (r.location) {
    std::printf("\"events\": {");
    for (std::size_t i = 0; i < r.events.size(); ++i) {
      std::printf("%s\"%s\": %s", i ? ", " : "", r.events[i].key,
                  jsonInstant(r.events[i].when, zone).c_str());
    }
    std::printf("}, ");
  } else {
    std::printf("\"events\": null, ");
  }
  if (r.dayLength) {
    std::printf("\"dayLengthSeconds\": %lld, ", static_cast<long long>(r.dayLength->count()));
  } else {
    std::printf("\"dayLengthSeconds\": null, ");
  }
  std::printf("\"polar\": %s}%s\n", r.polar ? jsonString(r.polar).c_str() : "null",
              last ? "" : ",");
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
