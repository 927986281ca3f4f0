// solvane chart: the sun's year (--year, the default) or one day (--date) at
// the place, as an SVG picture (Chart.h).
#include <solvane/Sun.h>

#include <array>

#include "Moment.h"
#include "Observer.h"
#include "Output.h"
#include "Subcommands.h"
#include "render/Chart.h"

namespace solvane::cli {

namespace {

// Draws either a whole year or one local day as SVG and writes it as the command's answer.
// runChart first rejects options that contradict each other, then reads the dates, resolves the
// place, and asks the clock only for what the options left open. The picture is made last, after
// the checks on the options and the day.
const std::array kOptions{
    OptionRule{
        .name = "--year",
        .value = "YYYY",
        .help = "the year's chart, the default",
        .defaultValue = "this year",
        .manual = R"roff(The year's chart, 1800 to 2200 (default: this year in the zone).)roff"},
    OptionRule{.name = "--date",
               .value = "YYYY-MM-DD",
               .help = "one local day's chart instead",
               .manual = R"roff(One local day's chart instead.)roff"},
    OptionRule{.name = "--today",
               .value = "YYYY-MM-DD",
               .help = "the day the year's chart marks as today; none: no mark",
               .defaultValue = "today",
               .manual = R"roff(The day the year's chart marks as today (default: today in the zone;
.BR none :
no mark, for a picture that does not change from day to day).)roff"},
    OptionRule{
        .name = "--output",
        .value = "FILE",
        .help = "write the SVG to FILE instead of standard output (a file is replaced whole)",
        .manual = R"roff(As for
.BR calendar .
A name ending in .png is refused: the picture is SVG.)roff",
        .completion = ValueCompletion::fileName},
};

}  // namespace

std::span<const OptionRule> chartOptions() noexcept { return kOptions; }

// Three optionals carry the choice: a set date selects the day chart, otherwise year or the
// clock's year is drawn, and mark is the day highlighted in the year chart, empty for no mark.
int runChart(Invocation& invocation) {
  const ParsedOptions& options = invocation.options;
  if (options.has("--json")) throw usageError("--json", "a chart is SVG, not JSON");
  if (options.has("--year") && options.has("--date")) {
    throw usageError("--date", "give either --year or --date");
  }
  refuseImageOutput(invocation, "SVG");
  std::optional<std::chrono::year_month_day> date;
  if (options.has("--date")) date = dateOption("--date", *options.value("--date"));
  std::optional<std::chrono::year> year;
  if (const auto text = options.value("--year")) {
    year = parseSunYear(*text);
    if (!year) {
      throw usageError("--year",
                       "not a year from " + supportedYearsText() + ": " + quotedInput(*text));
    }
  }
  std::optional<std::chrono::year_month_day> mark;
  const std::optional<std::string> todayText = options.value("--today");
  // "none" leaves mark empty for good, while a missing option leaves it empty only until the clock
  // is read below; todayText tells the two apart.
  if (todayText && *todayText != "none") mark = dateOption("--today", *todayText);

  const Place place = resolvePlace(options);
  const Observer observer = observerOf(place);
  // The clock only where the options leave the year or the mark to it.
  std::optional<std::chrono::year_month_day> today;
  // The condition covers both later uses of today. "--year 2024 --today none" never reads the
  // clock, so its chart does not depend on the day it is run; "--today none" alone still does, for
  // the year.
  if (!date && (!year || !todayText)) today = localDate(clockNow(invocation), *observer.zone);
  if (!todayText) mark = today;
  // A valid Gregorian date can still be missing from a zone: Pacific/Apia went from 2011-12-29
  // straight to 2011-12-31. The sunrise state of that day serves as the test.
  if (date &&
      sunDay(observer.coordinate, *date, *observer.zone).sunrise.state == SunState::noAnswer) {
    throw usageError("--date", dateText(*date) + " is no day in " + observer.zone->name() +
                                   ": the zone's clocks skipped it");
  }
  // today->year() is evaluated only with neither date nor year set, and in that case today was
  // filled above. Loosening that condition would leave this reading an empty optional.
  writeAnswer(invocation, date ? dayChartSvg(observer, *date)
                               : yearChartSvg(observer, year ? *year : today->year(), mark));
  return kExitTrue;
}

}  // namespace solvane::cli
