// The handlers and options of the subcommands, one file each; the table
// that names them is in Subcommands.cpp.
#ifndef SOLVANE_TOOLS_SUBCOMMANDS_H_
#define SOLVANE_TOOLS_SUBCOMMANDS_H_

#include <span>
#include <string>

#include "Command.h"

namespace solvane::cli {

int runDay(Invocation& invocation);
std::span<const OptionRule> dayOptions() noexcept;

int runNow(Invocation& invocation);
std::span<const OptionRule> nowOptions() noexcept;

// The daylight of a sun's centre at `elevation` degrees: 0 at or below
// `low`, 1 at or above `high`, linear between; 0 for NaN.
double daylightOf(double elevation, double low, double high) noexcept;

int runNext(Invocation& invocation);
std::span<const OptionRule> nextOptions() noexcept;

// The events of the table, for the help of next and wait.
std::string eventList();

int runWait(Invocation& invocation);
std::span<const OptionRule> waitOptions() noexcept;

// The phases is takes, for its help.
std::string phaseList();

int runRun(Invocation& invocation);
std::span<const OptionRule> runOptions() noexcept;

// The events --light and --dark take, for the help of watch and state.
std::string stateEventList();

int runWatch(Invocation& invocation);
std::span<const OptionRule> watchOptions() noexcept;

int runState(Invocation& invocation);
std::span<const OptionRule> stateOptions() noexcept;

int runIs(Invocation& invocation);
std::span<const OptionRule> isOptions() noexcept;

int runZone(Invocation& invocation);
std::span<const OptionRule> zoneOptions() noexcept;

int runPlaces(Invocation& invocation);
std::span<const OptionRule> placesOptions() noexcept;

int runGeolocation(Invocation& invocation);
std::span<const OptionRule> geolocationOptions() noexcept;

int runCalendar(Invocation& invocation);
std::span<const OptionRule> calendarOptions() noexcept;

// The events --events takes, for its help.
std::string calendarEventList();

int runChart(Invocation& invocation);
std::span<const OptionRule> chartOptions() noexcept;

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_SUBCOMMANDS_H_
