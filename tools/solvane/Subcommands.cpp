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
#include "Config.h"
#include "Place.h"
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
               "sleep until the next EVENT (plus an offset), then exit", eventList,
               "exit status: 0 the instant reached, 1 no such event within 400 days, 2 usage or\n"
               "bad input (the clock outside 1800 to 2200 too), 3 missed: woken more than the\n"
               "grace late (without --run-missed).\n"},
    Subcommand{"run", runRun, "EVENT -- COMMAND [ARGUMENT ...]", 0, -1, runOptions(),
               "run COMMAND at every EVENT (plus an offset), until stopped", eventList,
               "exit status: without --count it runs until stopped by a signal (its usual\n"
               "status); with --count N, once N occurrences are handled, the first that holds:\n"
               "4 COMMAND failed at one or more (exited other than 0, was killed, could not\n"
               "start), 3 one or more were missed (told on stderr, not run), 0. Also 1 when\n"
               "the event has no further occurrence within 400 days, 2 usage or bad input, or\n"
               "the clock outside 1800 to 2200.\n"},
    Subcommand{"watch", runWatch, "[-- COMMAND [ARGUMENT ...]]", 0, -1, watchOptions(),
               "run hooks for light or dark at start and at each change, until stopped",
               stateEventList,
               "exit status: without --count it runs until stopped by a signal (its usual\n"
               "status); with --count N, after N runs of the hooks: 4 when a hook failed in\n"
               "one or more, else 0. Also 1 when neither event happens within 400 days, 2\n"
               "usage or bad input, or the clock outside 1800 to 2200.\n"},
    Subcommand{"state", runState, "", 0, 0, stateOptions(),
               "light or dark now, since when and until when, as watch tells it", stateEventList},
    Subcommand{"is", runIs, "PHASE", 1, 1, isOptions(),
               "exit 0 when the sun is in PHASE now, 1 when not", phaseList},
    Subcommand{"zone", runZone, "[NAME ...]", 0, -1, zoneOptions(),
               "a zone's canonical name, countries, coordinate and comment"},
    Subcommand{"places", runPlaces, "[TEXT]", 0, 1, placesOptions(),
               "places by name (GeoNames, offline), or the nearest with --near LAT,LON"},
    Subcommand{"geolocation", runGeolocation, "", 0, 0, geolocationOptions(),
               "the place in the format of geoclue's static source (/etc/geolocation)"},
    Subcommand{"calendar", runCalendar, "", 0, 0, calendarOptions(),
               "the sun's events of a year as an iCalendar file, CSV or JSON", calendarEventList},
    Subcommand{"chart", runChart, "", 0, 0, chartOptions(),
               "a picture (SVG) of the sun's year, or of one day"},
};

const std::array<OptionRule, 10> kGlobalOptions{{
    {"--zone", "NAME", "the time zone (default: the system's)", true},
    {"--at", "PLACE",
     "the place: LAT,LON in decimal degrees, north and east positive, ISO 6709, or a name "
     "(Lyon, \"Perth, GB\")"},
    {"--zone-tab-point", "",
     "without --at, place the zone at zone.tab's point, not at its people's"},
    {"--height", "M", "metres above the horizon the observer sees (not above the sea)"},
    {"--horizon", "DEG|FILE",
     "the skyline: one elevation, or a CSV of azimuth,elevation rows (PVGIS's horizon too)"},
    {"--temperature", "C", "the air's temperature for the refraction (default 10)"},
    {"--pressure", "HPA", "the air's pressure for the refraction (default 1010; 0 none)"},
    {"--apparent", "", "elevations as seen, refracted, rather than true"},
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
      "The sun and the place of a time zone, the system's by default, placed where\n"
      "its people live (or at its zone.tab place); no coordinates needed.\n"
      "\nsubcommands (default: day):\n";
  for (const Subcommand& command : kSubcommands) {
    std::string left = std::string("  ").append(command.name);
    if (left.size() < 16) left.append(16 - left.size(), ' ');
    text += left + std::string(command.summary) + "\n";
  }
  text += "\nglobal options:\n" + optionLines(kGlobalOptions) +
          "  --version             print the version and exit\n"
          "\nconfig file: ~/.config/solvane/config ($XDG_CONFIG_HOME/solvane/config, or\n"
          "SOLVANE_CONFIG=FILE), options one a line (--at=Perth, AU); the command line\n"
          "overrides it.\n"
          "\nexit status: 0 success or true, 1 false or no such event, 2 usage or bad input,\n"
          "3 a missed wait (or run's missed occurrence), 4 run's or watch's COMMAND or hook\n"
          "failed. 'solvane SUBCOMMAND --help' tells more; see solvane(1).\n";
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

namespace {

// printableText's work; `quote` also escapes a backslash and a double quote.
std::string escaped(std::string_view text, bool quote) {
  std::string out;
  out.reserve(text.size());
  auto hex = [&](unsigned char byte) {
    constexpr char kDigits[] = "0123456789abcdef";
    ((out += "\\x") += kDigits[byte >> 4]) += kDigits[byte & 0xF];
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (byte == '\t') {
        out += "\\t";
      } else if (byte == '\n') {
        out += "\\n";
      } else if (byte == '\r') {
        out += "\\r";
      } else if (byte < 0x20 || byte == 0x7F) {
        hex(byte);
      } else {
        if (quote && (byte == '\\' || byte == '"')) out += '\\';
        out += static_cast<char>(byte);
      }
      ++i;
      continue;
    }
    // A UTF-8 sequence (RFC 3629): its length from the lead byte, shortest
    // forms only, no surrogates; C1 controls (U+0080 to U+009F) escaped.
    const std::size_t length = byte >= 0xC2 && byte <= 0xDF   ? 2
                               : byte >= 0xE0 && byte <= 0xEF ? 3
                               : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                              : 0;
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    }
    if (valid && length > 2) {
      const auto second = static_cast<unsigned char>(text[i + 1]);
      valid = !(byte == 0xE0 && second < 0xA0) && !(byte == 0xED && second > 0x9F) &&
              !(byte == 0xF0 && second < 0x90) && !(byte == 0xF4 && second > 0x8F);
    }
    const bool c1 = valid && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (!valid) {
      hex(byte);
      ++i;
    } else if (c1) {
      hex(byte);
      hex(static_cast<unsigned char>(text[i + 1]));
      i += 2;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace

std::string printableText(std::string_view text) { return escaped(text, false); }

std::string quotedInput(std::string_view text) {
  // Appended in place: GCC 12 at -O3 takes "..." + std::string&& for an
  // overlapping copy (-Wrestrict, a false positive).
  std::string quoted(1, '"');
  quoted += escaped(text, true);
  quoted += '"';
  return quoted;
}

CommandError usageError(std::string_view argument, std::string_view why) {
  return CommandError(kExitUsage, printableText(argument) + ": " + std::string(why),
                      std::string(argument));
}

std::span<const Subcommand> subcommands() noexcept { return kSubcommands; }

std::span<const OptionRule> globalOptions() noexcept { return kGlobalOptions; }

std::string subcommandHelp(const Subcommand& command) {
  // The options go before a "--" that ends them (run's COMMAND follows it).
  std::string operands(command.operands);
  std::size_t end = operands.find("-- ");
  if (end != std::string::npos && end > 0 && operands[end - 1] == '[') --end;  // "[-- COMMAND]"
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
  // Appended piece by piece: GCC 12 at -O3 takes `"literal" + std::string`
  // for an overlapping copy (a false -Wrestrict).
  text.append("options:\n")
      .append(optionLines(command.options))
      .append(optionLines(kGlobalOptions));
  if (!command.exitStatus.empty()) text.append("\n").append(command.exitStatus);
  return text;
}

int runCommand(std::span<const std::string_view> arguments, std::function<solvane::Instant()> clock,
               std::FILE* out, std::FILE* err) {
  const Subcommand* command = nullptr;
  ParsedOptions given;  // the options as run, for the origin of a bad one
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
    applyConfigFile(*command, parsed);
    given = parsed.options;
    const int operands = static_cast<int>(parsed.operands.size());
    const std::string what = command->operands.empty() ? "operand" : std::string(command->operands);
    if (operands < command->minOperands) throw usageError(what, "missing");
    if (command->maxOperands >= 0 && operands > command->maxOperands) {
      throw usageError(parsed.operands[static_cast<std::size_t>(command->maxOperands)],
                       "unexpected argument");
    }
    // The system's zone taken as UTC with a place given: answered, and said.
    if (!parsed.options.has("--zone") && parsed.options.has("--at")) {
      if (const auto tz = unreadableTZ()) {
        std::fprintf(err, "solvane: TZ: cannot read the zone %s; the local times are UTC's\n",
                     quotedInput(*tz).c_str());
      }
    }
    Invocation invocation{
        *command, std::move(parsed.options), std::move(parsed.operands), std::move(clock), out,
        err,      parsed.operandsBeforeEnd};
    return command->run(invocation);
  } catch (const CommandError& error) {
    // Input quoted in the message is escaped where it is quoted; this
    // keeps anything else that came from outside (a zone's name, TZ) from
    // reaching the terminal raw. An option of the config file's is told by
    // its file and line.
    const std::optional<std::string> origin =
        error.argument().empty() ? std::nullopt : given.origin(error.argument());
    std::fprintf(err, "solvane: %s%s%s\n", printableText(origin.value_or("")).c_str(),
                 origin ? ": " : "", printableText(error.what()).c_str());
    if (error.status() == kExitUsage) {
      std::fprintf(err, "Try 'solvane %s%s--help'.\n",
                   command ? std::string(command->name).c_str() : "", command ? " " : "");
    }
    return error.status();
  } catch (const std::exception& error) {
    std::fprintf(err, "solvane: %s\n", printableText(error.what()).c_str());
    return kExitUsage;
  }
}

}  // namespace solvane::cli
