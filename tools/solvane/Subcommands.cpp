// The table of subcommands, and the dispatch that runs them.
//
// To add a subcommand: write its handler and options in a file of its own
// (see NextCommand.cpp), declare both in Subcommands.h, add one row below,
// and list the file in CMakeLists.txt. Give it a section in the manual page
// (solvane.1) with an entry for each of its options and a line in the
// synopsis: the command's tests hold the page to the option rules
// (solvane --option-rules) and to --help. The bash completion reads
// subcommands, options, their values and the operands' from the same rules
// and --help, and needs no change.
#include <array>
#include <string>

#include "Command.h"
#include "Subcommands.h"
#include "SunText.h"

#ifndef SOLVANE_COMMAND_VERSION
#define SOLVANE_COMMAND_VERSION "unknown"
#endif

namespace solvane::cli {

namespace {

const std::array kSubcommands{
    // name, handler, operands, min and max operands, options, one line of
    // help, and the list of the operand's values for --help (optional)
    Subcommand{"day", runDay, "", 0, 0, dayOptions(),
               "the zone, its countries and place, and the local day's sun events"},
    Subcommand{"now", runNow, "", 0, 0, nowOptions(),
               "the sun now: elevation, azimuth, phase, the next instant of each event"},
    Subcommand{"next", runNext, "EVENT", 0, 1, nextOptions(),
               "the instant of the next EVENT (plus an offset)", eventList},
    Subcommand{"wait", runWait, "EVENT", 0, 1, waitOptions(),
               "sleep until the next EVENT (plus an offset), then exit", eventList},
    Subcommand{"run", runRun, "EVENT -- COMMAND [ARGUMENT ...]", 0, -1, runOptions(),
               "run COMMAND at every EVENT (plus an offset), until stopped", eventList},
    Subcommand{"is", runIs, "PHASE", 1, 1, isOptions(),
               "exit 0 when the sun is in PHASE now, 1 when not", phaseList},
    Subcommand{"zone", runZone, "[NAME ...]", 0, -1, zoneOptions(),
               "a zone's canonical name, countries, coordinate and comment"},
    Subcommand{"geolocation", runGeolocation, "", 0, 0, geolocationOptions(),
               "the place in the format of geoclue's static source (/etc/geolocation)"},
    Subcommand{"calendar", runCalendar, "", 0, 0, calendarOptions(),
               "the sun's events of a year as an iCalendar file, CSV or JSON", calendarEventList},
    Subcommand{"chart", runChart, "", 0, 0, chartOptions(),
               "a picture (SVG) of the sun's year, or of one day"},
};

const std::array<OptionRule, 4> kGlobalOptions{{
    {"--zone", "NAME", "the time zone (default: the system's)", true},
    {"--at", "LAT,LON", "the place: decimal degrees, north and east positive, or ISO 6709"},
    {"--json", "", "print JSON"},
    {"--help", "", "print this help and exit"},
}};

std::string optionLines(std::span<const OptionRule> options) {
  std::string text;
  for (const OptionRule& option : options) {
    std::string left = std::string("  ").append(option.name);
    if (!option.value.empty()) left += std::string(" ").append(option.value);
    text += padded(left, 23) + " " + std::string(option.help) + "\n";
  }
  return text;
}

std::string overallHelp() {
  std::string text =
      "usage: solvane [SUBCOMMAND] [OPTION ...] [ARGUMENT ...]\n"
      "\n"
      "The sun and the place of a time zone, the system's by default, placed by the\n"
      "tz database's zone table; no coordinates needed.\n"
      "\nsubcommands (default: day):\n";
  for (const Subcommand& command : kSubcommands) {
    std::string left = std::string("  ").append(command.name);
    if (left.size() < 16) left.append(16 - left.size(), ' ');
    text += left + std::string(command.summary) + "\n";
  }
  text += "\nglobal options:\n" + optionLines(kGlobalOptions) +
          "  --version             print the version and exit\n"
          "\nexit status: 0 success or true, 1 false or no such event, 2 usage or bad input,\n"
          "3 a missed wait. 'solvane SUBCOMMAND --help' tells more; see solvane(1).\n";
  return text;
}

// The option rules as lines a script reads, for the bash completion and the
// tests that hold the manual page to the rules: per subcommand, and then
// for the global options under "*", one line an option:
// SUBCOMMAND TAB OPTION TAB PLACEHOLDER TAB CHOICES, an empty placeholder
// for a flag, choices space-separated or empty.
std::string optionRulesText() {
  std::string text;
  auto lines = [&](std::string_view subcommand, std::span<const OptionRule> options) {
    for (const OptionRule& option : options) {
      (((((((text += subcommand) += '\t') += option.name) += '\t') += option.value) += '\t') +=
       option.choices) += '\n';
    }
  };
  for (const Subcommand& command : kSubcommands) lines(command.name, command.options);
  lines("*", kGlobalOptions);
  return text;
}

const Subcommand* findSubcommand(std::string_view name) {
  for (const Subcommand& command : kSubcommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// Whether `argument` is a global option ("--zone" or "--zone=NAME").
bool isGlobal(std::string_view argument) {
  const std::string_view name = argument.substr(0, argument.find('='));
  for (const OptionRule& option : kGlobalOptions) {
    if (option.name == name) return true;
  }
  return false;
}

// Whether `argument` is a global option that takes a value.
bool globalTakesValue(std::string_view argument) {
  for (const OptionRule& option : kGlobalOptions) {
    if (option.name == argument) return !option.value.empty();
  }
  return false;
}

}  // namespace

CommandError usageError(std::string_view argument, std::string_view why) {
  return CommandError(kExitUsage, std::string(argument) + ": " + std::string(why));
}

std::span<const Subcommand> subcommands() noexcept { return kSubcommands; }

std::span<const OptionRule> globalOptions() noexcept { return kGlobalOptions; }

std::string subcommandHelp(const Subcommand& command) {
  // The options go before a "--" that ends them (run's COMMAND follows it).
  std::string operands(command.operands);
  const std::size_t end = operands.find("-- ");
  if (end == std::string::npos) {
    operands += operands.empty() ? "[OPTION ...]" : " [OPTION ...]";
  } else {
    operands.insert(end, "[OPTION ...] ");
  }
  std::string usage = std::string("usage: solvane ").append(command.name) + " " + operands + "\n\n";
  std::string summary(command.summary);
  if (!summary.empty() && summary[0] >= 'a' && summary[0] <= 'z') summary[0] -= 'a' - 'A';
  std::string text = usage + summary + ".\n\n";
  if (command.operandValues) text += command.operandValues() + "\n";
  return text + "options:\n" + optionLines(command.options) + optionLines(kGlobalOptions);
}

int runCommand(std::span<const std::string_view> arguments, std::function<solvane::Instant()> clock,
               std::FILE* out, std::FILE* err) {
  const Subcommand* command = nullptr;
  try {
    // Global options may come before the subcommand's name: set them
    // aside, then find the name; none names the first row.
    std::vector<std::string_view> rest;
    std::size_t i = 0;
    for (; i < arguments.size(); ++i) {
      const std::string_view argument = arguments[i];
      if (argument == "--version") {
        std::fprintf(out, "solvane %s\n", SOLVANE_COMMAND_VERSION);
        return kExitTrue;
      }
      // Not in --help: for the completion and the tests, not for people.
      if (argument == "--option-rules" && rest.empty() && i + 1 == arguments.size()) {
        std::fputs(optionRulesText().c_str(), out);
        return kExitTrue;
      }
      if (argument == "--help" && rest.empty() && i + 1 == arguments.size()) {
        std::fputs(overallHelp().c_str(), out);
        return kExitTrue;
      }
      if (!argument.starts_with("--") || argument == "--") break;
      // An option of the default subcommand's: no subcommand is named.
      if (!isGlobal(argument)) break;
      rest.push_back(argument);
      if (globalTakesValue(argument) && i + 1 < arguments.size()) rest.push_back(arguments[++i]);
    }
    if (i < arguments.size() && !arguments[i].starts_with("--")) {
      command = findSubcommand(arguments[i]);
      if (!command) {
        std::string names;
        for (const Subcommand& row : kSubcommands) {
          names += (names.empty() ? "" : ", ") + std::string(row.name);
        }
        throw usageError(arguments[i], "unknown subcommand (" + names + "; see solvane --help)");
      }
      ++i;
    } else {
      command = &kSubcommands.front();
    }
    for (; i < arguments.size(); ++i) rest.push_back(arguments[i]);

    const std::array<std::span<const OptionRule>, 2> rules{command->options, kGlobalOptions};
    ParsedArguments parsed = parseArguments(rest, rules);
    if (parsed.options.has("--help")) {
      std::fputs(subcommandHelp(*command).c_str(), out);
      return kExitTrue;
    }
    const int operands = static_cast<int>(parsed.operands.size());
    const std::string what = command->operands.empty() ? "operand" : std::string(command->operands);
    if (operands < command->minOperands) throw usageError(what, "missing");
    if (command->maxOperands >= 0 && operands > command->maxOperands) {
      throw usageError(parsed.operands[static_cast<std::size_t>(command->maxOperands)],
                       "unexpected argument");
    }
    Invocation invocation{
        *command, std::move(parsed.options), std::move(parsed.operands), std::move(clock), out,
        err,      parsed.operandsBeforeEnd};
    return command->run(invocation);
  } catch (const CommandError& error) {
    std::fprintf(err, "solvane: %s\n", error.what());
    if (error.status() == kExitUsage) {
      std::fprintf(err, "Try 'solvane %s%s--help'.\n",
                   command ? std::string(command->name).c_str() : "", command ? " " : "");
    }
    return error.status();
  } catch (const std::exception& error) {
    std::fprintf(err, "solvane: %s\n", error.what());
    return kExitUsage;
  }
}

}  // namespace solvane::cli
