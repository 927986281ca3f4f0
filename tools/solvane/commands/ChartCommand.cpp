// solvane chart: the sun's year (--year, the default) or one day (--date) at
// the place, as an SVG picture (Chart.h).
#include <algorithm>
#include <array>
#include <cctype>

#include "Observer.h"
#include "Output.h"
#include "Subcommands.h"
#include "render/Chart.h"

namespace solvane::cli {

namespace {

const std::array kOptions{
    OptionRule{"--year", "YYYY", "the year's chart (the default: this year)"},
    OptionRule{"--date", "YYYY-MM-DD", "one local day's chart instead"},
    OptionRule{"--today", "YYYY-MM-DD",
               "the day the year's chart marks as today (default: today; none: no mark)"},
    OptionRule{"--output", "FILE",
               "write the SVG to FILE (replaced whole) instead of standard output"},
};

bool endsWithPng(std::string_view path) {
  if (path.size() < 4) return false;
  std::string tail(path.substr(path.size() - 4));
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".png";
}

std::chrono::year_month_day dateOption(const ParsedOptions& options, std::string_view name) {
  const std::string text = *options.value(name);
  const auto date = parseDate(text);
  if (!date || date->year() < kFirstSunYear || date->year() > kLastSunYear) {
    throw usageError(name, "not a date from 1800 to 2200: \"" + text + "\" (expected YYYY-MM-DD)");
  }
  return *date;
}

}  // namespace

std::span<const OptionRule> chartOptions() noexcept { return kOptions; }

int runChart(Invocation& invocation) {
  const ParsedOptions& options = invocation.options;
  if (options.has("--json")) throw usageError("--json", "a chart is SVG, not JSON");
  if (options.has("--year") && options.has("--date")) {
    throw usageError("--date", "give either --year or --date");
  }
  if (const auto output = options.value("--output"); output && endsWithPng(*output)) {
    throw usageError("--output", "solvane writes SVG; for a PNG, convert it: rsvg-convert -o " +
                                     *output + " chart.svg");
  }
  std::optional<std::chrono::year_month_day> date;
  if (options.has("--date")) date = dateOption(options, "--date");
  std::optional<std::chrono::year> year;
  if (const auto text = options.value("--year")) {
    year = parseSunYear(*text);
    if (!year) throw usageError("--year", "not a year from 1800 to 2200: \"" + *text + "\"");
  }
  std::optional<std::chrono::year_month_day> mark;
  const std::optional<std::string> todayText = options.value("--today");
  if (todayText && *todayText != "none") mark = dateOption(options, "--today");

  const Place place = resolvePlace(options);
  const Observer observer = observerOf(place);
  const std::chrono::year_month_day today = localDate(invocation.clock(), *observer.zone);
  if (!todayText) mark = today;
  writeAnswer(invocation, date ? dayChartSvg(observer, *date)
                               : yearChartSvg(observer, year.value_or(today.year()), mark));
  return kExitTrue;
}

}  // namespace solvane::cli
