// `solvane calendar`: the sun's events of a run of local days as an iCalendar
// file (RFC 5545), as CSV (RFC 4180) or as JSON, from the sun API alone.
#ifndef SOLVANE_TOOLS_RENDER_CALENDARFILE_H_
#define SOLVANE_TOOLS_RENDER_CALENDARFILE_H_

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Events.h"
#include "Observer.h"
#include "Place.h"

namespace solvane::cli {

// The events "all" stands for: the rows of the event table a SunDay holds
// (inSunDay), the sun's, in the order of a day.
std::span<const EventKind* const> calendarEvents() noexcept;

// A comma-separated list of the event table's names (or the same with `_`:
// the sun's, the moon's, the seasons), or "all"; duplicates dropped, order
// kept. nullopt when an item is not such an event or the list is empty.
std::optional<std::vector<const EventKind*>> sunEventList(std::string_view list);

// RFC 5545 TEXT (section 3.3.11): backslash, semicolon and comma escaped
// with a backslash, a line break as \n; other control characters, which
// TEXT may not hold, dropped.
std::string icsText(std::string_view text);

// icsText appended to `out`.
void appendIcsText(std::string& out, std::string_view text);

// One content line (RFC 5545 section 3.1) with its CRLF, folded where it is
// longer than 75 octets: CRLF and a space, the space counted in the next
// line's 75. A fold never falls inside a UTF-8 sequence, so that every
// physical line is valid UTF-8 as the section recommends.
void appendContentLine(std::string& out, std::string_view content);

enum class CalendarFormat { ics, csv, json };

struct CalendarRequest {
  std::chrono::year_month_day first;     // the first local day
  int days;                              // how many days, 1 or more
  std::vector<const EventKind*> events;  // at least one, of the event table
  CalendarFormat format = CalendarFormat::ics;
  std::optional<int> alarmMinutes;  // ics: a reminder this many minutes before each event
  std::chrono::seconds jitter{0};   // --jitter: each instant moved as DayEvents moves it
};

// Where a calendar's text goes as it is made.
using TextSink = std::function<void(std::string_view)>;

// The calendar of `request` for `place`, from one sunDay per local day (in
// ics also the day before the first, and a previousSunCrossing for each
// event that follows a day without one).
//
// ics: one VEVENT per event that happens, its instant in UTC, titled with the
// event and the place ("Sunrise \u00B7 Oslo"), CRLF line ends, lines folded
// at 75 octets; the first event after a day without one says
// since when and why (polar day, polar night). A VEVENT is a function of its
// event, day, place and zone alone (its UID, DTSTAMP and description too),
// so the same request gives the same bytes, and two overlapping runs give
// the same events for the days they share. csv and json: one row per day,
// the day's state, the events' local dates and times with their offsets
// (2026-03-28T06:55:30+01:00), absent ones empty (null), solar noon, its
// elevation and the daylight in seconds; a day the zone skipped has no row.
//
// The text is handed to `sink` as it is made, in pieces of about 64 KiB,
// each ending on a whole entry or row, and the last at the end: a century
// of every event (200 MB of ics) is written with no more than a piece in
// memory. Exceptions `sink` throws pass through.
void writeCalendar(const Place& place, const CalendarRequest& request, const TextSink& sink);

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_RENDER_CALENDARFILE_H_
