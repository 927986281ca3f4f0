// `solvane chart`: the sun's year or day at a place as an SVG 1.1 picture,
// from the sun API alone.
//
// Colours: the five phases of the day (night, astronomical, nautical and
// civil twilight, day) are viridis sampled at five even steps (Smith and van
// der Walt, matplotlib, 2015; the values R's viridisLite::viridis(5) gives),
// a palette made to stay ordered and distinct for the common colour-vision
// deficiencies and in grey. Text is SVG text in the generic sans-serif
// family; the file references no font, image or script.
#ifndef SOLVANE_TOOLS_RENDER_CHART_H_
#define SOLVANE_TOOLS_RENDER_CHART_H_

#include <chrono>
#include <optional>
#include <string>

#include "Observer.h"

namespace solvane::cli {

// The year: its local days along the x axis (month ticks), the local clock
// from 00:00 to 24:00 up the y axis; per day, from its sunDay, filled bands
// of the five phases, the sunrise and sunset lines, a mark on each day whose
// clock changes (with the new offset); title, legend, and `today` marked
// when it falls in the year, by a line and a pointer below the axis. Costs
// one sunDay per day, and a crossing search on the few days with two
// crossings of one elevation in one direction.
std::string yearChartSvg(const Observer& observer, std::chrono::year year,
                         std::optional<std::chrono::year_month_day> today);

// One local day: the sun's elevation as a curve over the local clock from
// 00:00 to 24:00 (sunPosition every 5 minutes), the day's phase bands behind
// it, the horizon, and each crossing and solar noon marked and labelled with
// its local time. A change of the clock breaks the curve (at the instant of
// the change, found to the nanosecond), and the hour it skips or repeats is
// shaded and named; the second pass of a repeated hour is dashed.
std::string dayChartSvg(const Observer& observer, std::chrono::year_month_day day);

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_RENDER_CHART_H_
