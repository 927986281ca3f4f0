#include "render/Chart.h"

#include "Events.h"
#include "SunText.h"

#include <solvane/Moon.h>
#include <solvane/Sun.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace solvane::cli {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// The phases from dark to light, as sunPhase orders its elevations.
enum class Phase { night, astronomicalTwilight, nauticalTwilight, civilTwilight, day };

struct PhaseStyle {
  const char* id;     // of the legend's swatch
  const char* label;  // in the legend
  const char* fill;   // viridis(5), see Chart.h
};

constexpr std::array<PhaseStyle, 5> kPhases{{
    {"legend-night", "Night", "#440154"},
    {"legend-astronomical", "Astronomical twilight", "#3B528B"},
    {"legend-nautical", "Nautical twilight", "#21908C"},
    {"legend-civil", "Civil twilight", "#5DC863"},
    {"legend-day", "Day", "#FDE725"},
}};

const PhaseStyle& styleOf(Phase phase) noexcept { return kPhases[static_cast<std::size_t>(phase)]; }

// The elevation above which each phase lighter than night begins, darkest
// first: the sun above the i-th is at least phase i + 1. Each is the
// elevation of a dawn and a dusk of the event table.
struct Threshold {
  double elevation;  // degrees
  SunTimes SunDay::*times;
  const EventKind* dawn;
  const EventKind* dusk;
};

Threshold thresholdOf(std::string_view dawnName) noexcept {
  const EventKind& dawn = *findEvent(dawnName);
  return {dawn.elevation, dawn.crossings, &dawn,
          sunDayEvent(dawn.crossings, SunDirection::setting)};
}

const std::array<Threshold, 4>& thresholds() noexcept {
  static const std::array<Threshold, 4> kThresholds{
      thresholdOf("astronomical-dawn"), thresholdOf("nautical-dawn"), thresholdOf("civil-dawn"),
      thresholdOf("sunrise")};
  return kThresholds;
}

// The crossings of one elevation in one local day, in time order, and
// whether the sun is above it as the day begins.
struct DayCrossings {
  bool aboveAtStart = false;
  std::size_t count = 0;
  std::array<Instant, kMaxSunCrossingsInADay> when{};
};

// Every crossing of `elevation` in the day, as sunCrossings gives them (near
// polar day and night a day can hold two in one direction, which sunTimes'
// first of each does not show), and the side of it the day starts on: below
// when the first crossing rises, else as the day's state says.
DayCrossings crossingsOf(const Observer& observer, std::chrono::year_month_day date,
                         const SunTimes& times, double elevation) noexcept {
  std::array<SunCrossing, kMaxSunCrossingsInADay> found{};
  DayCrossings c;
  c.count = std::min(sunCrossings(observer.coordinate, date, *observer.zone, elevation, found),
                     found.size());
  for (std::size_t i = 0; i < c.count; ++i) c.when[i] = found[i].when;
  c.aboveAtStart = c.count > 0 ? found[0].direction == SunDirection::setting
                               : times.state == SunState::alwaysAbove;
  return c;
}

// The five phases of each local day: the crossings of each threshold.
struct DayBands {
  std::chrono::year_month_day date;
  SunDay sun;
  std::array<DayCrossings, 4> crossings;
};

std::vector<DayBands> dayBands(const Observer& observer, std::chrono::sys_days first, int count) {
  std::vector<DayBands> days;
  days.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::chrono::year_month_day date(first + std::chrono::days(i));
    DayBands day{date, sunDay(observer.coordinate, date, *observer.zone), {}};
    for (std::size_t k = 0; k < thresholds().size(); ++k) {
      day.crossings[k] =
          crossingsOf(observer, date, day.sun.*thresholds()[k].times, thresholds()[k].elevation);
    }
    days.push_back(day);
  }
  return days;
}

// The local clock of `when` in seconds since the day's midnight, the day's
// own first and last instants at 0 and 24 h exactly.
double clockSeconds(Instant when, const DayBands& day, const NSTimeZone& zone) noexcept {
  if (when <= day.sun.start) return 0.0;
  if (when >= day.sun.end) return kSecondsPerDay;
  return std::clamp(localClockSeconds(when, day.date, zone), 0.0, kSecondsPerDay);
}

// Each interval of the day with the sun above threshold k, as clock seconds.
template <typename Visit>
void aboveIntervals(const DayBands& day, std::size_t k, const NSTimeZone& zone, Visit visit) {
  const DayCrossings& c = day.crossings[k];
  bool above = c.aboveAtStart;
  double from = 0.0;
  for (std::size_t i = 0; i < c.count; ++i) {
    const double at = clockSeconds(c.when[i], day, zone);
    if (above) visit(from, at);
    from = at;
    above = !above;
  }
  if (above) visit(from, kSecondsPerDay);
}

// ---------------------------------------------------------------- SVG text

std::string xmlText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') escaped += c;
    }
  }
  return escaped;
}

// snprintf into a string, for the many numbers of a picture.
template <typename... Args>
void append(std::string& svg, const char* format, Args... args) {
  char buffer[512];
  const int length = std::snprintf(buffer, sizeof buffer, format, args...);
  if (length > 0) svg.append(buffer, std::min(static_cast<std::size_t>(length), sizeof buffer - 1));
}

void appendText(std::string& svg, double x, double y, const char* attributes,
                std::string_view text) {
  append(svg, "<text x=\"%.1f\" y=\"%.1f\"%s>", x, y, attributes);
  svg += xmlText(text);
  svg += "</text>\n";
}

void beginSvg(std::string& svg, int width, int height, std::string_view title) {
  append(svg,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"%d\" height=\"%d\" "
         "viewBox=\"0 0 %d %d\" font-family=\"sans-serif\" font-size=\"12\">\n",
         width, height, width, height);
  svg += "<title>" + xmlText(title) + "</title>\n";
  append(svg, "<rect width=\"%d\" height=\"%d\" fill=\"#FFFFFF\"/>\n", width, height);
}

// The swatches of the five phases and of the lines, in one row from `x`.
void appendLegend(std::string& svg, double x, double y, std::string_view lineLabel) {
  svg += "<g id=\"legend\">\n";
  for (std::size_t p = kPhases.size(); p-- > 0;) {
    const PhaseStyle& style = kPhases[p];
    append(svg,
           "<rect id=\"%s\" x=\"%.1f\" y=\"%.1f\" width=\"14\" height=\"14\" fill=\"%s\" "
           "stroke=\"#000000\" stroke-width=\"0.5\"/>\n",
           style.id, x, y, style.fill);
    appendText(svg, x + 19, y + 11.5, "", style.label);
    constexpr double kCharacterWidth = 7.0;  // px, a generous average of sans-serif at 12 px
    x += 34 + kCharacterWidth * static_cast<double>(std::string_view(style.label).size());
  }
  append(svg,
         "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#000000\" "
         "stroke-width=\"1.5\"/>\n",
         x, y + 7, x + 18, y + 7);
  appendText(svg, x + 23, y + 11.5, "", lineLabel);
  svg += "</g>\n";
}

// The distinct offsets of the days, for the subtitle: "UTC+01:00, +02:00".
std::string offsetsText(const std::vector<DayBands>& days, const NSTimeZone& zone) {
  std::set<int> offsets;
  for (const DayBands& day : days) {
    offsets.insert(zone.secondsFromGMTForDate(day.sun.start));
    offsets.insert(zone.secondsFromGMTForDate(day.sun.end - std::chrono::seconds(1)));
  }
  std::string text = "UTC";
  for (const int offset : offsets) {
    text += (text.size() > 3 ? ", " : "") + offsetText(offset, true);
  }
  return text;
}

// The picture up to its plot: the title, a line naming the zone, the place
// and the days' offsets, and the plot's area in night's colour, from
// (x, y), `plotWidth` by `plotHeight`.
void beginChart(std::string& svg, int width, int height, const std::string& title,
                const Observer& observer, const std::vector<DayBands>& days, double x, double y,
                double plotWidth, double plotHeight) {
  const NSTimeZone& zone = *observer.zone;
  beginSvg(svg, width, height, title);
  appendText(svg, x, 24, " font-size=\"16\" font-weight=\"bold\"", title);
  appendText(svg, x, 42, "",
             zone.name() + " \u00B7 " + coordinateText(observer.coordinate) +
                 " \u00B7 local time, " + offsetsText(days, zone));
  append(svg,
         "<rect id=\"plot\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\"/>\n",
         x, y, plotWidth, plotHeight, styleOf(Phase::night).fill);
}

std::string hourText(int hour) {
  std::string text;
  appendDigits(text, hour, 2);
  return text + ":00";
}

constexpr std::array<const char*, 12> kMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

// ---------------------------------------------------------------- the year

std::string yearChartSvg(const Observer& observer, std::chrono::year year,
                         std::optional<std::chrono::year_month_day> today) {
  using namespace std::chrono;
  const NSTimeZone& zone = *observer.zone;
  const sys_days first(year / January / 1);
  const int dayCount =
      static_cast<int>((sys_days((year + years(1)) / January / 1) - first).count());
  const std::vector<DayBands> days = dayBands(observer, first, dayCount);

  constexpr double kDayWidth = 2.0;     // px per day
  constexpr double kHourHeight = 20.0;  // px per hour of the clock
  constexpr double kPlotX = 56.0, kPlotY = 64.0;
  const double plotWidth = kDayWidth * dayCount;
  constexpr double kPlotHeight = 24 * kHourHeight;
  const int width = static_cast<int>(kPlotX + plotWidth + 24);
  const int height = static_cast<int>(kPlotY + kPlotHeight + 84);
  auto yOf = [&](double clock) { return kPlotY + kPlotHeight * (1.0 - clock / kSecondsPerDay); };

  const std::string title =
      "Sunlight at " + observer.placeName + " in " + std::to_string(static_cast<int>(year));
  std::string svg;
  svg.reserve(256 * 1024);
  // Night everywhere, then each lighter phase where the sun is above its
  // threshold, one path per phase.
  beginChart(svg, width, height, title, observer, days, kPlotX, kPlotY, plotWidth, kPlotHeight);
  for (std::size_t k = 0; k < thresholds().size(); ++k) {
    append(svg, "<path fill=\"%s\" d=\"", kPhases[k + 1].fill);
    for (std::size_t i = 0; i < days.size(); ++i) {
      const double x = kPlotX + kDayWidth * static_cast<double>(i);
      aboveIntervals(days[i], k, zone, [&](double from, double to) {
        if (to <= from) return;
        append(svg, "M%.0f %.2fh%.0fV%.2fh%.0fz", x, yOf(to), kDayWidth, yOf(from), -kDayWidth);
      });
    }
    svg += "\"/>\n";
  }

  // Sunrise and sunset, each a line broken where the event is missing, where
  // it wraps past midnight, and where the clock changes, so that a change
  // shows as the step it is.
  for (const bool rising : {true, false}) {
    std::string points;
    double last = -1.0;
    int lastOffset = 0;
    auto flush = [&] {
      if (points.find(' ') != std::string::npos) {
        svg += "<polyline fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\" points=\"" +
               points + "\"/>\n";
      }
      points.clear();
    };
    for (std::size_t i = 0; i < days.size(); ++i) {
      const auto when = rising ? days[i].sun.sunrise.rising : days[i].sun.sunrise.setting;
      if (!when) {
        flush();
        last = -1.0;
        continue;
      }
      const double clock = clockSeconds(*when, days[i], zone);
      const int offset = zone.secondsFromGMTForDate(*when);
      if (last >= 0.0 && (std::fabs(clock - last) > 6 * 3600.0 || offset != lastOffset)) flush();
      lastOffset = offset;
      if (!points.empty()) points += ' ';
      append(points, "%.1f,%.2f", kPlotX + kDayWidth * (static_cast<double>(i) + 0.5), yOf(clock));
      last = clock;
    }
    flush();
  }

  // The frame, the clock up the side, the months along the bottom.
  append(svg,
         "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"none\" "
         "stroke=\"#000000\"/>\n",
         kPlotX, kPlotY, plotWidth, kPlotHeight);
  for (int hour = 0; hour <= 24; hour += 3) {
    const double y = yOf(hour * 3600.0);
    append(svg, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#000000\"/>\n",
           kPlotX - 5, y, kPlotX, y);
    appendText(svg, kPlotX - 8, y + 4, " text-anchor=\"end\"", hourText(hour));
  }
  for (unsigned m = 1; m <= 12; ++m) {
    const auto monthStart = sys_days(year / month(m) / 1);
    const auto monthEnd =
        m < 12 ? sys_days(year / month(m + 1) / 1) : first + std::chrono::days(dayCount);
    const double x0 = kPlotX + kDayWidth * static_cast<double>((monthStart - first).count());
    const double x1 = kPlotX + kDayWidth * static_cast<double>((monthEnd - first).count());
    const double bottom = kPlotY + kPlotHeight;
    append(svg, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#000000\"/>\n", x0,
           bottom, x0, bottom + 6);
    appendText(svg, (x0 + x1) / 2, bottom + 18, " text-anchor=\"middle\"", kMonthNames[m - 1]);
  }

  // Where the clock changes: a mark above the day, with the new offset.
  for (std::size_t i = 0; i < days.size(); ++i) {
    const int before = zone.secondsFromGMTForDate(days[i].sun.start);
    const int after = zone.secondsFromGMTForDate(days[i].sun.end - std::chrono::seconds(1));
    if (before == after) continue;
    const double x = kPlotX + kDayWidth * (static_cast<double>(i) + 0.5);
    append(svg, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#000000\"/>\n", x,
           kPlotY - 6, x, kPlotY);
    appendText(svg, x, kPlotY - 9, " text-anchor=\"middle\" font-size=\"10\"",
               dateText(days[i].date).substr(5) + " UTC" + offsetText(after, true));
  }

  if (today && sys_days(*today) >= first &&
      sys_days(*today) < first + std::chrono::days(dayCount)) {
    const double x =
        kPlotX + kDayWidth * (static_cast<double>((sys_days(*today) - first).count()) + 0.5);
    // Black under white dashes: seen on the night and the day colour alike;
    // and a pointer below the axis, which shows on the first and last days
    // too, where the line runs along the frame.
    const double bottom = kPlotY + kPlotHeight;
    append(svg,
           "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#000000\" "
           "stroke-width=\"1.5\"/>\n"
           "<line id=\"today\" x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" "
           "stroke=\"#FFFFFF\" stroke-width=\"1.5\" stroke-dasharray=\"4 3\"/>\n"
           "<path id=\"today-pointer\" d=\"M%.1f %.1fl-6 10h12z\" fill=\"#D62728\" "
           "stroke=\"#000000\" stroke-width=\"0.75\"/>\n",
           x, kPlotY, x, bottom, x, kPlotY, x, bottom, x, bottom + 12);
    // The label kept within the picture near its edges.
    const char* anchor = x > kPlotX + plotWidth - 40 ? " text-anchor=\"end\" font-size=\"10\""
                         : x < kPlotX + 40           ? " text-anchor=\"start\" font-size=\"10\""
                                                     : " text-anchor=\"middle\" font-size=\"10\"";
    appendText(svg, std::clamp(x, kPlotX - 6, kPlotX + plotWidth + 6), kPlotY + kPlotHeight + 34,
               anchor, "today " + dateText(*today));
  }

  appendLegend(svg, kPlotX, kPlotY + kPlotHeight + 48, "Sunrise, sunset");
  svg += "</svg>\n";
  return svg;
}

// ---------------------------------------------------------------- a day

std::string dayChartSvg(const Observer& observer, std::chrono::year_month_day date) {
  using namespace std::chrono;
  const NSTimeZone& zone = *observer.zone;
  const std::vector<DayBands> days = dayBands(observer, sys_days(date), 1);
  const DayBands& day = days.front();

  // The curve: the elevation every 5 minutes through the day, and its range.
  // Where the clock changes the curve has a sample on each side of the
  // change and breaks between them: it jumps over a skipped hour instead of
  // drawing the sun as if it paused, and goes back over a repeated one.
  constexpr auto kStep = minutes(5);
  struct Sample {
    double clock;      // seconds of the local clock
    double elevation;  // degrees
    bool breakBefore;  // the clock changed since the sample before
  };
  struct ClockChange {
    double before, after;  // the local clock just before and at the change, seconds
    int offsetAfter;       // seconds from UTC
  };
  std::vector<Sample> samples;
  std::vector<ClockChange> changes;
  double lowest = -20.0, highest = 20.0;
  Instant lastSampled{};
  auto addSample = [&](Instant when, bool breakBefore) {
    const double elevation = sunPosition(observer.coordinate, when).elevation;
    if (std::isnan(elevation)) return false;
    samples.push_back({clockSeconds(when, day, zone), elevation, breakBefore});
    lastSampled = when;
    lowest = std::min(lowest, elevation);
    highest = std::max(highest, elevation);
    return true;
  };
  Instant previous = day.sun.start;
  for (auto when = day.sun.start;; when += kStep) {
    if (when > day.sun.end) when = day.sun.end;
    const int offset = zone.secondsFromGMTForDate(when);
    if (when > day.sun.start && offset != zone.secondsFromGMTForDate(previous) &&
        when < day.sun.end) {
      // The change to the nanosecond, by bisection: the last instant of the
      // old offset and the first of the new.
      Instant low = previous, high = when;
      const int old = zone.secondsFromGMTForDate(previous);
      while (high - low > Instant::duration(1)) {
        const Instant middle = low + (high - low) / 2;
        (zone.secondsFromGMTForDate(middle) == old ? low : high) = middle;
      }
      if (!addSample(low, false) || !addSample(high, true)) break;
      changes.push_back({samples[samples.size() - 2].clock, samples.back().clock, offset});
    }
    // A change on the 5-minute grid has its first instant sampled already.
    if (when != lastSampled && !addSample(when, false)) break;
    previous = when;
    if (when == day.sun.end) break;
  }
  const double step = highest - lowest > 100.0 ? 20.0 : 10.0;
  const double bottom = std::floor((lowest - 2.0) / step) * step;
  const double top = std::ceil((highest + 2.0) / step) * step;

  constexpr double kHourWidth = 30.0;  // px per hour of the clock
  constexpr double kPlotX = 56.0, kPlotY = 64.0, kPlotHeight = 360.0;
  constexpr double kPlotWidth = 24 * kHourWidth;
  const int width = static_cast<int>(kPlotX + kPlotWidth + 48);
  const int height = static_cast<int>(kPlotY + kPlotHeight + 70);
  auto xOf = [&](double clock) { return kPlotX + kPlotWidth * clock / kSecondsPerDay; };
  auto yOf = [&](double elevation) {
    return kPlotY + kPlotHeight * (top - elevation) / (top - bottom);
  };

  const std::string title = "The sun at " + observer.placeName + " on " + dateText(date);
  std::string svg;
  svg.reserve(64 * 1024);
  // The phases of the day behind the curve, as in the year's columns.
  beginChart(svg, width, height, title, observer, days, kPlotX, kPlotY, kPlotWidth, kPlotHeight);
  // The moon's phase of the day, as day names it (moonPhaseOfDay).
  if (const auto moon = moonPhaseOfDay(date, zone)) {
    std::string phase = moonPhaseName(*moon);
    std::replace(phase.begin(), phase.end(), '-', ' ');
    appendText(svg, kPlotX + kPlotWidth, 42, " text-anchor=\"end\" id=\"moon-phase\"",
               "Moon: " + phase);
  }
  for (std::size_t k = 0; k < thresholds().size(); ++k) {
    append(svg, "<path fill=\"%s\" d=\"", kPhases[k + 1].fill);
    aboveIntervals(day, k, zone, [&](double from, double to) {
      if (to <= from) return;
      append(svg, "M%.2f %.1fH%.2fV%.1fH%.2fz", xOf(from), kPlotY, xOf(to), kPlotY + kPlotHeight,
             xOf(from));
    });
    svg += "\"/>\n";
  }

  // The thresholds as thin lines, the horizon as a solid one.
  for (const Threshold& threshold : thresholds()) {
    const double elevation = threshold.elevation == kSunriseElevation ? 0.0 : threshold.elevation;
    if (elevation < bottom) continue;
    const bool horizon = elevation == 0.0;
    append(svg,
           "<line x1=\"%.1f\" y1=\"%.2f\" x2=\"%.1f\" y2=\"%.2f\" stroke=\"%s\" "
           "stroke-width=\"%s\"%s/>\n",
           kPlotX, yOf(elevation), kPlotX + kPlotWidth, yOf(elevation),
           horizon ? "#000000" : "#FFFFFF", horizon ? "1.5" : "0.75",
           horizon ? "" : " stroke-dasharray=\"3 3\"");
    char label[32] = "horizon";
    if (!horizon) std::snprintf(label, sizeof label, "%.0f\u00B0", elevation);
    appendText(svg, kPlotX + kPlotWidth + 4, yOf(elevation) + 4, " font-size=\"10\"", label);
  }

  // The hour a change skips or repeats, shaded, and said above the plot.
  for (const ClockChange& change : changes) {
    const double from = std::min(change.before, change.after);
    const double to = std::max(change.before, change.after);
    append(svg,
           "<rect class=\"clock-change\" x=\"%.2f\" y=\"%.1f\" width=\"%.2f\" "
           "height=\"%.1f\" fill=\"#FFFFFF\" fill-opacity=\"0.4\"/>\n",
           xOf(from), kPlotY, xOf(to) - xOf(from), kPlotHeight);
  }

  // The curve, white under black so that it shows on every phase; broken at
  // a change of the clock, and dashed through the second pass of a repeated
  // hour.
  std::string points;
  auto flush = [&](bool dashed) {
    if (points.find(' ') != std::string::npos) {
      svg += "<polyline fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"4\" points=\"" + points +
             "\"/>\n<polyline id=\"elevation\" fill=\"none\" stroke=\"#000000\" "
             "stroke-width=\"2\"" +
             std::string(dashed ? " stroke-dasharray=\"6 4\"" : "") + " points=\"" + points +
             "\"/>\n";
    }
    points.clear();
  };
  double repeatedUntil = -1.0;  // the clock up to which the hour is run again
  std::size_t change = 0;
  for (const Sample& sample : samples) {
    const bool dashedBefore = repeatedUntil >= 0.0;
    if (sample.breakBefore) {
      flush(dashedBefore);
      const ClockChange& c = changes[change++];
      repeatedUntil = c.after < c.before ? c.before : -1.0;
    } else if (dashedBefore && sample.clock >= repeatedUntil) {
      // Past the repeated hour: the dashes end at this sample, the line
      // goes on from it.
      append(points, " %.1f,%.1f", xOf(sample.clock), yOf(sample.elevation));
      flush(true);
      repeatedUntil = -1.0;
    }
    if (!points.empty()) points += ' ';
    append(points, "%.1f,%.1f", xOf(sample.clock), yOf(sample.elevation));
  }
  flush(repeatedUntil >= 0.0);

  for (const ClockChange& c : changes) {
    const double from = std::min(c.before, c.after), to = std::max(c.before, c.after);
    const auto hhmm = [](double clock) {
      const long long minute = std::llround(clock / 60.0);
      std::string text;
      appendDigits(text, minute / 60, 2);
      text += ':';
      appendDigits(text, minute % 60, 2);
      return text;
    };
    const std::string label =
        hhmm(from) + "\u2013" + hhmm(to) +
        (c.after > c.before ? " skipped, the clock went forward"
                            : " twice, the clock went back: dashed the second, UTC" +
                                  offsetText(c.offsetAfter, true));
    constexpr double kCharacterWidth = 6.0;  // px, an average of sans-serif at 10 px
    const double labelWidth = kCharacterWidth * static_cast<double>(label.size() - 2);
    const double x = std::clamp(xOf(from) - 4, kPlotX + 3, kPlotX + kPlotWidth - labelWidth - 3);
    append(svg,
           "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"13\" fill=\"#FFFFFF\" "
           "fill-opacity=\"0.85\"/>\n",
           x - 2, kPlotY - 16, labelWidth + 4);
    appendText(svg, x, kPlotY - 6, " font-size=\"10\"", label);
  }

  // Each crossing and solar noon, marked and labelled: rising ones to the
  // left of the curve, setting ones to the right.
  struct Mark {
    Instant when;
    double elevation;
    const EventKind* event;
    int side;  // -1 left, 1 right, 0 above
  };
  std::vector<Mark> marks;
  for (const Threshold& threshold : thresholds()) {
    const SunTimes& times = day.sun.*threshold.times;
    if (times.rising) marks.push_back({*times.rising, threshold.elevation, threshold.dawn, -1});
    if (times.setting) marks.push_back({*times.setting, threshold.elevation, threshold.dusk, 1});
  }
  if (day.sun.solarNoon)
    marks.push_back({*day.sun.solarNoon, day.sun.noonElevation, findEvent("solar-noon"), 0});
  // Labels kept inside the plot, each moved down in steps of a line until it
  // overlaps none placed before it.
  struct Box {
    double x, y, width;
    bool overlaps(const Box& other) const noexcept {
      constexpr double kLineHeight = 14.0;
      return x < other.x + other.width && other.x < x + width && y < other.y + kLineHeight &&
             other.y < y + kLineHeight;
    }
  };
  std::vector<Box> placed;
  for (const Mark& mark : marks) {
    const double x = xOf(clockSeconds(mark.when, day, zone));
    const double y = yOf(mark.elevation);
    append(svg, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3\" fill=\"#FFFFFF\" stroke=\"#000000\"/>\n",
           x, y);
    std::string label =
        std::string(mark.event->title) + " " + clockTimeText(mark.when, zone).substr(0, 5);
    if (mark.side == 0) {
      char high[32];
      std::snprintf(high, sizeof high, ", %.1f\u00B0", mark.elevation);
      label += high;
    }
    constexpr double kCharacterWidth = 6.2;  // px, an average of sans-serif at 11 px
    const double textWidth = kCharacterWidth * static_cast<double>(label.size());
    double textX = mark.side < 0 ? x - 8 - textWidth : mark.side > 0 ? x + 8 : x - textWidth / 2;
    textX = std::clamp(textX, kPlotX + 3, kPlotX + kPlotWidth - textWidth - 3);
    Box box{textX - 2, (mark.side == 0 ? y - 16 : y - 6) - 11, textWidth + 4};
    box.y = std::clamp(box.y, kPlotY + 2, kPlotY + kPlotHeight - 16);
    for (int tries = 0; tries < 12; ++tries) {
      if (std::none_of(placed.begin(), placed.end(),
                       [&](const Box& other) { return box.overlaps(other); })) {
        break;
      }
      box.y += 15;
      if (box.y > kPlotY + kPlotHeight - 16) box.y = kPlotY + 2;
    }
    placed.push_back(box);
    append(svg,
           "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"14\" fill=\"#FFFFFF\" "
           "fill-opacity=\"0.85\"/>\n",
           box.x, box.y, box.width);
    appendText(svg, box.x + 2, box.y + 11, " font-size=\"11\"", label);
  }

  // The frame, the elevations up the side, the clock along the bottom.
  append(svg,
         "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"none\" "
         "stroke=\"#000000\"/>\n",
         kPlotX, kPlotY, kPlotWidth, kPlotHeight);
  for (double elevation = bottom; elevation <= top + 1e-9; elevation += step) {
    const double y = yOf(elevation);
    append(svg, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#000000\"/>\n",
           kPlotX - 5, y, kPlotX, y);
    char label[16];
    std::snprintf(label, sizeof label, "%.0f\u00B0", elevation);
    appendText(svg, kPlotX - 8, y + 4, " text-anchor=\"end\"", label);
  }
  for (int hour = 0; hour <= 24; hour += 3) {
    const double x = xOf(hour * 3600.0);
    const double y = kPlotY + kPlotHeight;
    append(svg, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#000000\"/>\n", x,
           y, x, y + 5);
    appendText(svg, x, y + 18, " text-anchor=\"middle\"", hourText(hour));
  }
  appendLegend(svg, kPlotX, kPlotY + kPlotHeight + 34, "Elevation of the sun");
  svg += "</svg>\n";
  return svg;
}

}  // namespace solvane::cli
