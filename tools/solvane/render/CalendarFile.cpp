#include "render/CalendarFile.h"

#include <solvane/Sun.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "SunText.h"
#include "render/Json.h"

namespace solvane::cli {

namespace {

// The calendar's events, in the table's order, which is a day's.
const std::vector<const EventKind*>& sunDayEvents() {
  static const auto* const events = [] {
    auto* found = new std::vector<const EventKind*>;
    for (const EventKind& event : eventTable()) {
      if (inSunDay(event)) found->push_back(&event);
    }
    return found;
  }();
  return *events;
}

// The day's state by the sunrise elevation, as the csv and json rows name it.
std::string_view dayState(const SunDay& day) noexcept {
  switch (day.sunrise.state) {
    case SunState::alwaysAbove:
      return "polar_day";
    case SunState::alwaysBelow:
      return "polar_night";
    case SunState::noAnswer:  // a skipped day, which has no row
    case SunState::crosses:
      break;
  }
  if (day.sunrise.rising && day.sunrise.setting) return "rises_and_sets";
  return day.sunrise.rising ? "rises_only" : "sets_only";
}

// The local day `i` days after the request's first.
std::chrono::year_month_day requestDay(const CalendarRequest& request, int i) {
  return std::chrono::year_month_day(std::chrono::sys_days(request.first) + std::chrono::days(i));
}

// What a calendar's text gathers before it goes to its sink: a few system
// calls for a century of events, and never the whole text in memory.
constexpr std::size_t kChunkBytes = std::size_t(1) << 16;

// The text of a calendar, handed to its sink a chunk at a time.
class TextChunks {
 public:
  explicit TextChunks(const TextSink& sink) : sink_(sink) { text_.reserve(kChunkBytes + 4096); }
  TextChunks(const TextChunks&) = delete;
  TextChunks& operator=(const TextChunks&) = delete;

  std::string& text() noexcept { return text_; }
  // Passes the text on once it holds a chunk (called between days, so a
  // chunk ends on a whole entry or row).
  void mayPass() {
    if (text_.size() >= kChunkBytes) pass();
  }
  void pass() {
    if (!text_.empty()) sink_(text_);
    text_.clear();
  }

 private:
  const TextSink& sink_;
  std::string text_;
};

// ---------------------------------------------------------------- ics

// RFC 5545 section 3.3.5, the UTC form: 20260621T021234Z (floored to the
// second, as every time the command prints).
void appendUtcText(std::string& out, Instant instant) {
  using namespace std::chrono;
  const auto second = floor<seconds>(instant);
  const auto day = floor<days>(second);
  const year_month_day date(day);
  const int time = static_cast<int>((second - day).count());
  // The supported years have four digits.
  const int year = int(date.year());
  char text[16];
  auto two = [&](int at, int value) {
    text[at] = static_cast<char>('0' + value / 10);
    text[at + 1] = static_cast<char>('0' + value % 10);
  };
  two(0, year / 100 % 100);
  two(2, year % 100);
  two(4, static_cast<int>(unsigned(date.month())));
  two(6, static_cast<int>(unsigned(date.day())));
  text[8] = 'T';
  two(9, time / 3600);
  two(11, time / 60 % 60);
  two(13, time % 60);
  text[15] = 'Z';
  if (year >= 1000 && year <= 9999) {
    out.append(text, sizeof text);
    return;
  }
  appendDigits(out, year, 4);
  out.append(text + 4, sizeof text - 4);
}

std::string utcText(Instant instant) {
  std::string text;
  text.reserve(16);
  appendUtcText(text, instant);
  return text;
}

constexpr std::size_t kContentLineOctets = 75;  // RFC 5545 section 3.1, before a fold

class IcsLines {
 public:
  explicit IcsLines(std::string& out) : out_(out) {}

  void line(std::string_view content) { appendContentLine(out_, content); }

  void property(std::string_view name, std::string_view value) {
    if (name.size() + 1 + value.size() <= kContentLineOctets) {
      // Short enough that no fold falls in it.
      ((out_ += name) += ':') += value;
      out_.append("\r\n", 2);
      return;
    }
    ((line_ = name) += ':') += value;
    line(line_);
  }

 private:
  std::string& out_;
  std::string line_;  // kept, so that a line costs no allocation
};

// 64-bit FNV-1a (Fowler, Noll, Vo; draft-eastlake-fnv): a stable digest of
// the place and zone for the UIDs, the same on every machine and run.
std::uint64_t fnv1a(std::string_view text) noexcept {
  constexpr std::uint64_t kOffsetBasis = 14695981039346656037ull;
  constexpr std::uint64_t kPrime = 1099511628211ull;
  std::uint64_t hash = kOffsetBasis;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= kPrime;
  }
  return hash;
}

std::string placeDigest(const Observer& observer) {
  char text[128];
  std::snprintf(text, sizeof text, "%.6f,%.6f,", observer.coordinate.latitude,
                observer.coordinate.longitude);
  char digest[24];
  std::snprintf(digest, sizeof digest, "%016llx",
                static_cast<unsigned long long>(fnv1a(text + observer.zone->name())));
  return digest;
}

std::string compactDate(std::chrono::year_month_day day) {
  std::string text;
  appendDigits(text, int(day.year()), 4);
  appendDigits(text, unsigned(day.month()), 2);
  appendDigits(text, unsigned(day.day()), 2);
  return text;
}

// The first event of its kind after a day without one says since when and
// why, from the sun API alone: the crossing before it (previousSunCrossing)
// and the state of the day before (polar day, polar night). So the text
// depends on the event's day, place and zone only, never on where the
// calendar begins.
std::string sinceText(const EventKind& info, const SunDay& day, const SunDay& dayBefore,
                      std::chrono::year_month_day date, const Observer& observer) {
  std::string text = " The first " + lowercaseTitle(info);
  if (info.crossings == nullptr) return text + " after a day without one.";
  const auto previous =
      previousSunCrossing(observer.coordinate, day.start, info.elevation, info.direction);
  if (!previous) {
    return text + ": none " + searchedSpanText(info, day.start, *observer.zone, false) + ".";
  }
  const std::chrono::year_month_day since = localDate(previous->when, *observer.zone);
  const auto between = (std::chrono::sys_days(date) - std::chrono::sys_days(since)).count() - 1;
  text += " since " + dateText(since) + ": none on the " + std::to_string(between) +
          (between == 1 ? " day" : " days") + " before";
  const SunState state = (dayBefore.*info.crossings).state;
  if (info.elevation == kSunriseElevation) {
    if (state == SunState::alwaysAbove) text += " (polar day)";
    if (state == SunState::alwaysBelow) text += " (polar night)";
  } else {
    if (state == SunState::alwaysAbove)
      text += " (the sun stayed higher than " + std::string(info.level) + ")";
    if (state == SunState::alwaysBelow)
      text += " (the sun stayed lower than " + std::string(info.level) + ")";
  }
  return text + ".";
}

void writeIcs(TextChunks& chunks, const Observer& observer, const CalendarRequest& request) {
  std::string& out = chunks.text();
  const NSTimeZone& zone = *observer.zone;
  const std::string digest = placeDigest(observer);
  const std::string title = "Sun at " + observer.placeName;

  IcsLines ics(out);
  ics.line("BEGIN:VCALENDAR");
  ics.line("VERSION:2.0");
  ics.line("PRODID:-//Solvane//solvane calendar//EN");
  ics.line("CALSCALE:GREGORIAN");
  // The calendar's name (RFC 7986 NAME, and the X-WR-CALNAME older clients
  // read) and how often a subscriber should fetch it again.
  ics.property("NAME", icsText(title));
  ics.property("X-WR-CALNAME", icsText(title));
  ics.line("REFRESH-INTERVAL;VALUE=DURATION:P1D");
  ics.line("X-PUBLISHED-TTL:P1D");

  char geo[64];
  std::snprintf(geo, sizeof geo, "%.6f;%.6f", observer.coordinate.latitude,
                observer.coordinate.longitude);
  const std::string location = icsText(observer.placeName);

  // The day before the first, for the first day's events.
  SunDay dayBefore = sunDay(
      observer.coordinate,
      std::chrono::year_month_day(std::chrono::sys_days(request.first) - std::chrono::days(1)),
      zone);
  // What each event's entries share, escaped once: the summary ("Sunrise ·
  // Oslo": two places in one calendar app differ by title), the head of
  // the description, the UID after the date. RFC 5545 TEXT escapes
  // character by character, so the escaped parts make the escaped whole.
  // The lines between DTSTART and DESCRIPTION, and those after it, are the
  // same for every entry of an event: written once.
  struct EventText {
    std::string descriptionHead, uidTail, middle, tail;
  };
  std::vector<EventText> texts;
  texts.reserve(request.events.size());
  const std::string placeText = icsText(observer.placeName);
  for (const EventKind* event : request.events) {
    EventText& text = texts.emplace_back();
    text.descriptionHead = icsText(event->title) + " at " + placeText + ": ";
    text.uidTail = "-" + std::string(event->name) + "-" + digest + "@solvane";
    const std::string summary =
        icsText(std::string(event->title) + " \u00B7 " + observer.shortName);
    IcsLines middle(text.middle);
    middle.line("DURATION:PT1M");
    middle.property("SUMMARY", summary);
    IcsLines tail(text.tail);
    tail.property("LOCATION", location);
    tail.property("GEO", geo);
    // Free time: a sunrise does not make anyone busy.
    tail.line("TRANSP:TRANSPARENT");
    if (request.alarmMinutes) {
      tail.line("BEGIN:VALARM");
      tail.line("ACTION:DISPLAY");
      tail.property("DESCRIPTION", summary);
      tail.property("TRIGGER", "-PT" + std::to_string(*request.alarmMinutes) + "M");
      tail.line("END:VALARM");
    }
    tail.line("END:VEVENT");
  }
  struct Entry {
    Instant when;
    std::size_t event;  // index in request.events and texts
  };
  std::vector<Entry> entries;
  DayEvents dayEvents(request.events, observer.coordinate, zone, request.jitter);
  std::string description, local, value;
  for (int i = 0; i < request.days; ++i) {
    const std::chrono::year_month_day ymd = requestDay(request, i);
    const SunDay day = sunDay(observer.coordinate, ymd, zone);
    // Without a METHOD, DTSTAMP is when the event's information last
    // changed (RFC 5545 section 3.8.7.2). Here it is a function of the day,
    // the place and the zone alone: the first instant of the event's local
    // day. So regenerating the file gives the same bytes, and two runs that
    // share a day give that day's events alike; a clock time would make
    // every event of a regenerated file look changed.
    const std::string stamp = utcText(day.start);
    const std::string uidDate = compactDate(ymd);
    entries.clear();
    for (std::size_t e = 0; e < request.events.size(); ++e) {
      if (const auto when = dayEvents.in(e, day)) entries.push_back({*when, e});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.when < b.when; });
    for (const Entry& entry : entries) {
      const EventKind& info = *request.events[entry.event];
      const EventText& text = texts[entry.event];

      local.clear();
      appendClockTime(local, entry.when, zone);  // "04:12:31+02:00", nothing to escape
      (description = text.descriptionHead) += std::string_view(local).substr(0, 8);
      ((description += std::string_view(" local time (UTC")) +=
       std::string_view(local).substr(8)) += std::string_view(").");
      if (info.transit == &SunDay::solarNoon && !std::isnan(day.noonElevation)) {
        char high[64];
        std::snprintf(high, sizeof high, " The sun %.1f\u00B0 high.", day.noonElevation);
        description += high;
      }
      // A day before the supported years has no answer: no gap to tell.
      // The moon's events and the seasons skip days as a matter of course.
      if (inSunDay(info) && dayBefore.sunrise.state != SunState::noAnswer &&
          !sunEventInDay(info, dayBefore)) {
        appendIcsText(description, sinceText(info, day, dayBefore, ymd, observer));
      }

      ics.line("BEGIN:VEVENT");
      (value = uidDate) += text.uidTail;
      ics.property("UID", value);
      ics.property("DTSTAMP", stamp);
      value.clear();
      appendUtcText(value, entry.when);
      ics.property("DTSTART", value);
      out += text.middle;
      ics.property("DESCRIPTION", description);
      out += text.tail;
    }
    dayBefore = day;
    chunks.mayPass();
  }
  ics.line("END:VCALENDAR");
  chunks.pass();
}

// ---------------------------------------------------------------- csv, json

// The events of the rows: solar noon has its own column.
std::vector<const EventKind*> rowEvents(const CalendarRequest& request) {
  std::vector<const EventKind*> events;
  for (const EventKind* event : request.events) {
    if (event->transit != &SunDay::solarNoon) events.push_back(event);
  }
  return events;
}

std::string noonElevationText(double degrees) {
  if (std::isnan(degrees)) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", degrees);
  return text;
}

// RFC 4180: a header row, CRLF ends. No field can hold a comma, a quote or a
// line break, so none is quoted.
void writeCsv(TextChunks& chunks, const Observer& observer, const CalendarRequest& request) {
  std::string& out = chunks.text();
  const NSTimeZone& zone = *observer.zone;
  const std::vector<const EventKind*> events = rowEvents(request);
  std::string row = "date,state";
  for (const EventKind* info : events) (row += ',') += eventKey(info->name);
  row += ",solar_noon,noon_elevation,daylight_seconds\r\n";
  out += row;
  DayEvents dayEvents(events, observer.coordinate, zone, request.jitter);
  for (int i = 0; i < request.days; ++i) {
    const std::chrono::year_month_day date = requestDay(request, i);
    const SunDay day = sunDay(observer.coordinate, date, zone);
    // The days are supported ones: a day without an answer is one the zone
    // skipped (Pacific/Apia's 2011-12-30), which has no local time to show.
    if (day.sunrise.state == SunState::noAnswer) continue;
    row = dateText(date);
    (row += ',') += dayState(day);
    for (std::size_t e = 0; e < events.size(); ++e) {
      row += ',';
      if (const auto when = dayEvents.in(e, day)) appendLocalDateTime(row, *when, zone);
    }
    row += ',';
    if (day.solarNoon) appendLocalDateTime(row, *day.solarNoon, zone);
    ((row += ',') += noonElevationText(day.noonElevation)) += ',';
    row += std::to_string(day.daylight.count());
    row += "\r\n";
    out += row;
    chunks.mayPass();
  }
  chunks.pass();
}

// The command's --json conventions (JsonWriter): the zone and place, then
// one object per day, instants in RFC 3339 with the zone's offset, null for
// what does not happen.
void writeJson(TextChunks& chunks, const Place& place, const Observer& observer,
               const CalendarRequest& request) {
  const NSTimeZone& zone = *observer.zone;
  const std::vector<const EventKind*> events = rowEvents(request);
  auto instant = [&](JsonWriter& json, const std::optional<Instant>& when) {
    if (when) {
      json.string(rfc3339Text(*when, zone));
    } else {
      json.null();
    }
  };
  JsonWriter json;
  json.beginObject();
  writeZoneAndPlace(json, place);
  json.key("place").string(observer.placeName);
  json.key("days").beginArray();
  DayEvents dayEvents(events, observer.coordinate, zone, request.jitter);
  for (int i = 0; i < request.days; ++i) {
    const std::chrono::year_month_day date = requestDay(request, i);
    const SunDay day = sunDay(observer.coordinate, date, zone);
    if (day.sunrise.state == SunState::noAnswer) continue;  // a skipped day, as in the csv
    json.beginObject();
    json.key("date").string(dateText(date));
    json.key("state").string(dayState(day));
    for (std::size_t e = 0; e < events.size(); ++e) {
      json.key(eventKey(events[e]->name));
      instant(json, dayEvents.in(e, day));
    }
    json.key("solar_noon");
    instant(json, day.solarNoon);
    json.key("noon_elevation").number(day.noonElevation, 4);
    json.key("daylight_seconds").integer(static_cast<long long>(day.daylight.count()));
    json.endObject();
    if (json.text().size() >= kChunkBytes) {
      chunks.text() += json.text();
      json.forgetText();
      chunks.pass();
    }
  }
  json.endArray();
  json.endObject();
  chunks.text() += json.text();
  chunks.pass();
}

}  // namespace

void appendIcsText(std::string& out, std::string_view text) {
  // Runs that need no escape are appended whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool plain =
        c != '\\' && c != ';' && c != ',' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
    if (plain) continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    if (c == '\\' || c == ';' || c == ',') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    }
  }
  out.append(text.data() + run, text.size() - run);
}

std::string icsText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  appendIcsText(escaped, text);
  return escaped;
}

void appendContentLine(std::string& out, std::string_view content) {
  std::size_t limit = kContentLineOctets;
  while (content.size() > limit) {
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(content[cut]) & 0xC0) == 0x80) --cut;
    (out += content.substr(0, cut)) += "\r\n ";
    content.remove_prefix(cut);
    limit = kContentLineOctets - 1;
  }
  out += content;
  out.append("\r\n", 2);
}

std::span<const EventKind* const> calendarEvents() noexcept { return sunDayEvents(); }

std::optional<std::vector<const EventKind*>> sunEventList(std::string_view list) {
  if (list == "all") return sunDayEvents();
  std::vector<const EventKind*> events;
  while (true) {
    const std::size_t comma = list.find(',');
    const EventKind* event = findEvent(list.substr(0, comma));
    if (!event) return std::nullopt;
    if (std::find(events.begin(), events.end(), event) == events.end()) events.push_back(event);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return events;
}

void writeCalendar(const Place& place, const CalendarRequest& request, const TextSink& sink) {
  const Observer observer = observerOf(place);
  TextChunks chunks(sink);
  switch (request.format) {
    case CalendarFormat::ics:
      writeIcs(chunks, observer, request);
      break;
    case CalendarFormat::csv:
      writeCsv(chunks, observer, request);
      break;
    case CalendarFormat::json:
      writeJson(chunks, place, observer, request);
      break;
  }
}

}  // namespace solvane::cli
