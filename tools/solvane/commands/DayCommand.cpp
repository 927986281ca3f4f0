// solvane day: for each zone, the zone.tab zone its name stands for, its
// countries and place, and the local day's sun events in time order (sunDay),
// the day length, the moon's rise, set and phase, and the sun now when the
// day is today.
#include <solvane/Moon.h>
#include <solvane/NSTimeZone+QVCLLocation.h>
#include <solvane/Sun.h>
#include <solvane/TimeZoneLocation.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Events.h"
#include "Moment.h"
#include "Observer.h"
#include "Place.h"
#include "Subcommands.h"
#include "SunText.h"
#include "TimeText.h"
#include "render/Json.h"

namespace solvane::cli {

namespace {

// The default here is help text only. With no --date, runDay passes an empty date on and report
// fills in today for each zone.
const std::array kOptions{
    OptionRule{.name = "--date",
               .value = "YYYY-MM-DD",
               .help = "the local day",
               .defaultValue = "today in each zone",
               .manual = R"roff(The local day (default: today in each zone).)roff"},
};

// One elevation's day as the text and JSON outputs show it; its dawn and
// dusk (names and labels) are rows of the event table.
struct Elevation {
  const char* key;          // JSON key
  // Null keeps the row out of the text lines and words: report leaves the row before it reads the
  // two strings below, so they may be null too.
  const char* note;         // what the elevation is
  // Follows "dawn, dusk: none, " in the sentence that report builds, so it starts in lower case
  // and has no full stop.
  const char* alwaysAbove;  // the day without a crossing, in words
  const char* alwaysBelow;
  // Which of SunDay's members this row reads. report also hands the same pointer to sunDayEvent to
  // find the dawn and dusk rows of the event table, so it must be one that table knows if the row
  // is to appear in the text.
  SunTimes SunDay::*times;
};

// The order of the rows is visible: it is the order of the keys in writeJson, of the sentences in
// Report::words, and of events at the same instant after report's stable sort.
const std::array kElevations{
    Elevation{"astronomical_twilight", "sun 18\u00B0 below the horizon",
              "the sun does not reach 18\u00B0 below the horizon: no astronomical night",
              "the sun stays more than 18\u00B0 below the horizon", &SunDay::astronomicalTwilight},
    Elevation{"nautical_twilight", "sun 12\u00B0 below the horizon",
              "the sun does not reach 12\u00B0 below the horizon",
              "the sun stays more than 12\u00B0 below the horizon", &SunDay::nauticalTwilight},
    Elevation{"civil_twilight", "sun 6\u00B0 below the horizon",
              "the sun does not reach 6\u00B0 below the horizon: no night",
              "the sun stays more than 6\u00B0 below the horizon", &SunDay::civilTwilight},
    Elevation{"sunrise", "upper edge on the horizon", "polar day, the sun stays up",
              "polar night, the sun stays down", &SunDay::sunrise},
    Elevation{"golden_hour", "sun 6\u00B0 above the horizon",
              "the sun stays above 6\u00B0: no golden hour", "the sun stays below 6\u00B0",
              &SunDay::goldenHour},
    // Blue hour's elevation: in the JSON only (its events are next's).
    Elevation{"blue_hour", nullptr, nullptr, nullptr, &SunDay::blueHour},
};

// One dated event. printText and writeJson dereference event without a test, so it must point at a
// row of the event table; note is shown in the text only.
struct Line {
  Instant when;
  const EventKind* event;
  std::string note;
};

// The sun at the clock's instant. next and nextEvent are set together: both outputs test next
// alone and then dereference nextEvent.
struct Now {
  Instant when;
  SunPosition position;
  SunPhase phase;
  std::optional<SunCrossing> next;  // of the sunrise or civil-twilight elevation
  const EventKind* nextEvent = nullptr;
};

// Everything both outputs need for one zone. report computes it all, so printText and writeJson
// only format and the two cannot disagree on a value.
struct Report {
  Place place;
  std::chrono::year_month_day date;
  int secondsFromGMT = 0;  // at noon of the day
  SunDay day;
  std::vector<Line> lines;         // events in time order
  std::vector<std::string> words;  // elevations not crossed, in words
  std::optional<Now> now;
  MoonTimes moon{};
  MoonIllumination moonLight{};              // at local noon
  MoonPhase moonPhase = MoonPhase::newMoon;  // of the day (moonPhaseOfDay)
};

// Fills the lines with the crossings that exist and the words with the ones that don't, elevation
// by elevation, then adds solar noon and the moon, sorts the lines, and looks at the current sun
// only for today. When the zone has no such day the Report is still built; runDay tests the
// sunrise state afterwards and refuses it.
Report report(Place place, std::optional<std::chrono::year_month_day> requested, Instant now) {
  using namespace std::chrono;
  const NSTimeZone& zone = *place.zone;
  // The coordinate is copied out here because place is moved into the Report on the next line.
  const CLLocationCoordinate2D where = requireCoordinate(place).degrees;
  Report r{std::move(place), {}, 0, {}, {}, {}, std::nullopt, {}, {}};
  // Today is the zone's own date, so one run can cover two dates: at 23:00 UTC a zone two hours
  // ahead is at 01:00 of the next day.
  const year_month_day today = localDate(now, zone);
  r.date = requested ? *requested : today;
  // Noon stands for the whole day, for the UTC offset and for the moon's light. On a day whose
  // clocks go from +01:00 to +02:00 at 02:00, the offset shown is therefore +02:00, though the day
  // began at +01:00.
  const Instant noon = instantOfLocalTime(r.date, hours(12), zone);
  r.secondsFromGMT = zone.secondsFromGMTForDate(noon);
  const SeenFrom& seen = seenFrom();
  r.day = seen.isDefault ? sunDay(where, r.date, zone) : sunDay(where, r.date, zone, seen.observer);
  for (const Elevation& e : kElevations) {
    const EventKind* dawn = sunDayEvent(e.times, SunDirection::rising);
    const EventKind* dusk = sunDayEvent(e.times, SunDirection::setting);
    // Passes over blue hour, whose note is null, and must stay ahead of the uses of dawn, dusk and
    // note below.
    if (!dawn || !dusk || !e.note) continue;
    const SunTimes& times = r.day.*e.times;
    // Rising and setting are tested apart, since a local day can hold one without the other.
    if (times.rising) r.lines.push_back({*times.rising, dawn, e.note});
    if (times.setting) r.lines.push_back({*times.setting, dusk, e.note});
    const std::string both = lowercaseTitle(*dawn) + ", " + lowercaseTitle(*dusk) + ": none, ";
    if (times.state == SunState::alwaysAbove) {
      r.words.push_back(both + e.alwaysAbove);
    } else if (times.state == SunState::alwaysBelow) {
      r.words.push_back(both + e.alwaysBelow);
    } else if (!times.rising || !times.setting) {
      // Neither of the two whole-day states, but a crossing is missing: when the rising exists it
      // is the dusk that this day lacks, otherwise the dawn.
      r.words.push_back(lowercaseTitle(times.rising ? *dusk : *dawn) + ": none in this day");
    }
  }
  if (r.day.solarNoon) {
    char note[64];
    std::snprintf(note, sizeof note, "sun %.2f\u00B0 high", r.day.noonElevation);
    // Line::note is a std::string, so the text is copied out of the local buffer. The names given
    // to findEvent here and for the moon must be in the event table, as the outputs dereference
    // the result.
    r.lines.push_back({*r.day.solarNoon, findEvent("solar-noon"), note});
  }
  r.moon = seen.isDefault ? moonTimes(where, r.date, zone)
                          : moonTimes(where, r.date, zone, seen.observer);
  // Light and phase can come from different instants: the light is that of noon, while the phase
  // below may be a quarter that falls at another hour of the day.
  r.moonLight = moonIllumination(noon);
  // The day's phase: a quarter's only on the day that holds its instant.
  r.moonPhase = moonPhaseOfDay(r.date, zone).value_or(r.moonLight.phase);
  constexpr const char* kMoonNote = "the moon's upper edge on the horizon";
  if (r.moon.rising) r.lines.push_back({*r.moon.rising, findEvent("moonrise"), kMoonNote});
  if (r.moon.setting) r.lines.push_back({*r.moon.setting, findEvent("moonset"), kMoonNote});
  if (r.moon.state == HorizonState::alwaysAbove) {
    r.words.push_back("moonrise, moonset: none, the moon stays up");
  } else if (r.moon.state == HorizonState::alwaysBelow) {
    r.words.push_back("moonrise, moonset: none, the moon stays down");
  } else if (!r.moon.rising || !r.moon.setting) {
    r.words.push_back(std::string(r.moon.rising ? "moonset" : "moonrise") + ": none in this day");
  }
  // The lines were added dawn and dusk by elevation, not by time. The stable sort keeps that order
  // for equal instants, so the output does not vary between runs.
  std::stable_sort(r.lines.begin(), r.lines.end(),
                   [](const Line& a, const Line& b) { return a.when < b.when; });

  // A --date that names today gets this part as well; any other date leaves now empty.
  if (r.date == today) {
    Now n{now, sunPosition(where, now), sunPhase(where, now), std::nullopt};
    // The change a scheduler waits for: the next sunrise or sunset, or
    // civil dawn or dusk, whichever comes first.
    const auto sunrise = nextSunCrossing(where, now, kSunriseElevation);
    const auto civil = nextSunCrossing(where, now, kCivilTwilightElevation);
    // The sunrise elevation wins a tie or stands alone when civil is empty. At 03:00, with civil
    // dawn at 05:20 and sunrise at 05:55, the test fails and civil dawn is taken. With neither
    // crossing, next stays empty.
    if (sunrise && (!civil || sunrise->when <= civil->when)) {
      n.next = sunrise;
      // One elevation serves two events; the direction of the crossing picks sunrise or sunset.
      n.nextEvent = sunDayEvent(&SunDay::sunrise, sunrise->direction);
    } else if (civil) {
      n.next = civil;
      n.nextEvent = sunDayEvent(&SunDay::civilTwilight, civil->direction);
    }
    r.now = n;
  }
  return r;
}

// Whole minutes, with the seconds dropped and not rounded: 45296 s is 754 min, shown as 12 h 34
// min, and 86400 s gives 24 h 00 min.
std::string durationText(std::chrono::seconds length) {
  const long minutes = static_cast<long>(length.count() / 60);
  char text[32];
  std::snprintf(text, sizeof text, "%ld h %02ld min", minutes / 60, minutes % 60);
  return text;
}

void printText(const Report& r, std::FILE* out) {
  const NSTimeZone& zone = *r.place.zone;
  const auto& listed = r.place.zoneLocation;
  // The asked name differs from the one in the zone table when it is an alias; the table's name
  // then comes first and the asked one in parentheses.
  if (listed && listed->zoneName != zone.name()) {
    std::fprintf(out, "%s (%s)\n", listed->zoneName.c_str(), zone.name().c_str());
  } else {
    std::fprintf(out, "%s\n", zone.name().c_str());
  }
  if (listed) {
    const auto name = countryName(listed->countryCode);
    // A code without a known name is printed alone, without the comma.
    std::fprintf(out, "  country     %s%s%s\n", listed->countryCode.c_str(), name ? ", " : "",
                 name.value_or("").c_str());
    // A single country is already on the line above.
    if (listed->countryCodes.size() > 1) {
      std::string codes;
      for (const std::string& code : listed->countryCodes) {
        // The separator is empty only for the first code, so two codes read "CH, DE".
        codes += (codes.empty() ? "" : ", ") + code;
      }
      std::fprintf(out, "  countries   %s\n", codes.c_str());
    }
  } else {
    std::fprintf(out, "  country     none: %s is not listed in the zone table\n",
                 zone.name().c_str());
  }
  // Not tested here: report has already passed this place through requireCoordinate.
  const Coordinate& c = *r.place.coordinate;
  // The branches say where the coordinate came from: the zone's people, a place named with --at,
  // or else a bare coordinate, which c.text shows as --at text or as the zone's own.
  if (r.place.people) {
    std::fprintf(out,
                 "  location    %s (the people of %s: the sun within %.0f min for 90 %% of "
                 "them; give --at for your own place)%s\n",
                 coordinateText(c.degrees).c_str(), r.place.listedZone.c_str(),
                 r.place.people->sunErrorMinutesP90, configNote(r.place).c_str());
  } else if (r.place.atPlace) {
    const solvane::Place& named = *r.place.atPlace;
    std::fprintf(out, "  location    %s (--at %s, %s%s%s)%s\n", coordinateText(c.degrees).c_str(),
                 named.name.c_str(), named.countryCode.c_str(),
                 named.divisionCode.empty() ? "" : " ", named.divisionCode.c_str(),
                 configNote(r.place).c_str());
  } else {
    std::fprintf(out, "  location    %s (%s%s)%s\n", coordinateText(c.degrees).c_str(),
                 r.place.fromAt ? "--at " : "", c.text.c_str(), configNote(r.place).c_str());
  }
  std::fprintf(out, "  date        %s (UTC%s)\n", dateText(r.date).c_str(),
               offsetText(r.secondsFromGMT, true).c_str());
  for (const Line& line : r.lines) {
    std::fprintf(out, "  %s %s  %s\n", padded(lowercaseTitle(*line.event), 18).c_str(),
                 localTimeText(line.when, zone).c_str(), line.note.c_str());
  }
  for (const std::string& w : r.words) std::fprintf(out, "  %s\n", w.c_str());
  std::fprintf(out, "  %s %s\n", padded("day length", 18).c_str(),
               durationText(r.day.daylight).c_str());
  // The first day of the span in a zone east of UTC has its noon before
  // 1800-01-01T00:00:00Z, where the moon has no answer (JSON's null).
  if (std::isfinite(r.moonLight.fraction)) {
    // The phase is the day's and the percentage is noon's, so a quarter may stand beside a figure
    // other than 50: a fraction of 0.468 reads 47% lit.
    std::fprintf(out, "  %s %s, %.0f%% lit at noon\n", padded("moon", 18).c_str(),
                 moonPhaseName(r.moonPhase), 100.0 * r.moonLight.fraction);
  } else {
    std::fprintf(out, "  %s %s, its lit fraction unknown (noon outside the supported years)\n",
                 padded("moon", 18).c_str(), moonPhaseName(r.moonPhase));
  }
  if (r.now) {
    const Now& n = *r.now;
    std::fprintf(out, "  %s %s  sun %.2f\u00B0 high, azimuth %.1f\u00B0, %s",
                 padded("now", 18).c_str(), localTimeText(n.when, zone).c_str(),
                 n.position.elevation, n.position.azimuth, phaseName(n.phase));
    if (n.next) {
      // The copy into a std::string gives %s a terminated string.
      std::fprintf(out, "; next %s %s", std::string(n.nextEvent->name).c_str(),
                   rfc3339Text(n.next->when, zone).c_str());
    }
    // Ends the line for both cases, with or without a next event.
    std::fprintf(out, "\n");
  }
}

// Writes a value only, so the caller must have written its key just before. A missing instant
// becomes null, which keeps the key in the object.
void instant(JsonWriter& json, const std::optional<Instant>& when, const NSTimeZone& zone) {
  if (when) {
    json.string(rfc3339Text(*when, zone));
  } else {
    json.null();
  }
}

// Writes one object per zone whose own keys do not depend on the data: what is missing is an empty
// value, and a zone without a listing gets an empty countries array.
void writeJson(const Report& r, JsonWriter& json) {
  const NSTimeZone& zone = *r.place.zone;
  const auto& listed = r.place.zoneLocation;
  json.beginObject();
  json.key("zone").string(zone.name());
  json.key("listed_zone").string(listed ? std::optional(listed->zoneName) : std::nullopt);
  json.key("country").string(listed ? std::optional(listed->countryCode) : std::nullopt);
  json.key("country_name").string(listed ? countryName(listed->countryCode) : std::nullopt);
  json.key("countries").beginArray();
  if (listed) {
    for (const std::string& code : listed->countryCodes) json.string(code);
  }
  json.endArray();
  writeLocation(json, r.place);
  json.key("date").string(dateText(r.date));
  json.key("utc_offset").string(offsetText(r.secondsFromGMT, true));
  const SunDay& d = r.day;
  json.key("day_start");
  instant(json, d.start, zone);
  json.key("day_end");
  instant(json, d.end, zone);
  // Holds only the events that happen, in time order, while the keyed objects after it name each
  // elevation whether crossed or not.
  json.key("events").beginArray();
  for (const Line& line : r.lines) {
    json.beginObject().key("event").string(line.event->name).key("time");
    instant(json, line.when, zone);
    json.endObject();
  }
  json.endArray();
  // Takes in blue hour too, since nothing here reads the note. The state tells why rising or
  // setting is null.
  for (const Elevation& e : kElevations) {
    const SunTimes& times = d.*e.times;
    json.key(e.key).beginObject().key("rising");
    instant(json, times.rising, zone);
    json.key("setting");
    instant(json, times.setting, zone);
    json.key("state").string(stateName(times.state)).endObject();
  }
  json.key("solar_noon");
  instant(json, d.solarNoon, zone);
  json.key("noon_elevation").number(d.noonElevation, 4);
  json.key("solar_midnight");
  instant(json, d.solarMidnight, zone);
  // Whole seconds, where the text form cuts to minutes.
  json.key("daylight_seconds").integer(static_cast<long long>(d.daylight.count()));
  json.key("moonrise");
  instant(json, r.moon.rising, zone);
  json.key("moonset");
  instant(json, r.moon.setting, zone);
  json.key("moon_state").string(stateName(r.moon.state));
  json.key("moon_phase").string(moonPhaseName(r.moonPhase));
  json.key("moon_fraction").number(r.moonLight.fraction, 4);
  json.key("now");
  if (r.now) {
    const Now& n = *r.now;
    json.beginObject().key("time");
    instant(json, n.when, zone);
    json.key("elevation").number(n.position.elevation, 4);
    json.key("azimuth").number(n.position.azimuth, 4);
    json.key("phase").string(phaseName(n.phase));
    json.key("next");
    if (n.next) {
      json.beginObject().key("event").string(n.nextEvent->name).key("time");
      instant(json, n.next->when, zone);
      json.endObject();
    } else {
      json.null();
    }
    json.endObject();
  } else {
    json.null();
  }
  json.endObject();
}

}  // namespace

// The span points into kOptions, which lives as long as the program, so callers may keep it.
std::span<const OptionRule> dayOptions() noexcept { return kOptions; }

// Builds the reports of all zones before it prints any, so a date that one zone skipped ends the
// command with an error and no partial output.
int runDay(Invocation& invocation) {
  const ParsedOptions& options = invocation.options;
  std::optional<std::chrono::year_month_day> date;
  if (const auto text = options.value("--date")) {
    date = dateOption("--date", *text);
  }
  // One zone's questions read each table once; several zones keep the
  // tables once rather than read the files for each zone.
  if (options.values("--zone").size() > 1) preloadTimeZoneLocationTable();
  // With --date the clock only tells whether the day is today: a clock
  // outside the supported span makes it no day asked for.
  const Instant now = date ? invocation.clock() : clockNow(invocation);
  std::vector<Report> reports;
  for (Place& place : resolvePlaces(options)) {
    // The same instant goes to each zone, so their today and now agree with one another.
    reports.push_back(report(place, date, now));
    // The date is a supported one: without an answer, the zone has no such
    // local day.
    if (reports.back().day.sunrise.state == SunState::noAnswer) {
      throw usageError("--date", dateText(reports.back().date) + " is no day in " +
                                     reports.back().place.zone->name() +
                                     ": the zone's clocks skipped it");
    }
  }
  if (options.has("--json")) {
    // An array even for one zone, so a reader need not tell the cases apart.
    JsonWriter json;
    json.beginArray();
    for (const Report& r : reports) writeJson(r, json);
    json.endArray();
    std::fputs(json.text().c_str(), invocation.out);
  } else {
    for (std::size_t i = 0; i < reports.size(); ++i) {
      // A blank line between zones, none before the first or after the last.
      if (i) std::fputc('\n', invocation.out);
      printText(reports[i], invocation.out);
    }
  }
  return kExitTrue;
}

}  // namespace solvane::cli
