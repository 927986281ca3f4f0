// The manual page, the bash completion and docs/command.md's tables, all
// written from the option rules: each subcommand's row and each option's
// rule carry their texts, and the prose about none of them (the events, the
// exit statuses, the files) is here, once.
#include "Documents.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "Command.h"

#ifndef SOLVANE_COMMAND_VERSION
#define SOLVANE_COMMAND_VERSION "unknown"
#endif

namespace solvane::cli {

namespace {

// The date of the manual page's title line: the release it describes.
constexpr std::string_view kManualDate = "2026-12-25";

constexpr std::string_view kName =
    "the sun and the place of the machine's time zone, for scripts, timers and people";

constexpr std::string_view kDescription = R"roff(.B solvane
answers, offline, where the machine's time zone is and what the sun does
there: sunrise, sunset, the twilights, golden hour and solar noon, the
sun's position now, and whether it is day or dark.
It needs no coordinates: the zone
.RB ( systemTimeZone (),
or
.BR \-\-zone )
is placed where its people live: the point of GeoNames' places of the zone
that makes the sun's error small for them (Asia/Shanghai's lies in inland
China, not on Shanghai's coast), an old name or link resolved (US/Eastern
stands for America/New_York).
.B day
says how far off the sun may be there: within the zone's p90 for 90\~% of
its people.
.B \-\-zone\-tab\-point
places it at its principal city in the tz database's zone table (zone.tab)
instead, as a zone without people in the data always is.
.B \-\-at
gives a place instead, as a coordinate or a place's name; the zone still
sets the local days and the printed local times.
A zone with no place (UTC, Etc/GMT+5) and no
.B \-\-at
is an error that names the zone and says to give
.B \-\-at
or to put it in the config file (see
.BR FILES ).
.PP
Every answer is the Solvane sun API's: positions by Meeus' Astronomical
Algorithms, crossings found by search, within about a second of PyEphem's.
Instants are printed in RFC\~3339 form with the zone's offset, floored to
the second.
An instant given
.RI ( INSTANT )
lies from 1800\-01\-01T00:00:00Z to 2200\-12\-31T23:59:59Z, a date from
1800\-01\-01 to 2200\-12\-31, the span the sun API answers for; outside
it, and for a date the zone skipped (Pacific/Apia's 2011\-12\-30), the
command exits 2 naming the option.
A
.I DURATION
(of
.BR \-\-offset ,
.BR \-\-grace ,
.BR \-\-alarm )
is
.I N
seconds
.RB ( \-\-alarm :
minutes),
.I N
with a unit
.BR s ,
.B m
or
.B h
.RB ( 90s ,
.BR 5m ,
.BR 1h ),
or
.IR HH : MM [: SS ];
.B \-\-offset
takes a sign too.
Without a subcommand,
.B solvane
runs
.BR day .)roff";

constexpr std::string_view kEvents = R"roff(.TP
.BR astronomical\-dawn ", " astronomical\-dusk
The sun's centre 18\(de below the horizon, rising and setting.
.TP
.BR nautical\-dawn ", " nautical\-dusk
12\(de below.
.TP
.BR civil\-dawn ", " civil\-dusk
6\(de below.
.TP
.BR sunrise ", " sunset
The sun's upper edge on the horizon (its centre 50\(fm below: refraction
and the sun's radius).
.TP
.BR golden\-hour\-end ", " golden\-hour\-start
The morning's crossing of +6\(de rising, and the evening's setting.
.TP
.BR blue\-hour\-end ", " blue\-hour\-start
The morning's crossing of \-4\(de rising, and the evening's setting.
The blue hour lasts from \-6\(de to \-4\(de, the golden hour from \-4\(de
to +6\(de (as astral has them): the morning's blue hour begins at
.B civil\-dawn
and ends at
.BR blue\-hour\-end ,
where its golden hour begins, to end at
.BR golden\-hour\-end ;
the evening's golden hour begins at
.B golden\-hour\-start
and ends at
.BR blue\-hour\-start ,
its blue hour at
.BR civil\-dusk .
.TP
.BR solar\-noon ", " solar\-midnight
The sun on the local meridian, highest, and on the meridian opposite, lowest.
.TP
.BR moonrise ", " moonset
The moon's upper edge on the horizon (34\(fm of refraction and the moon's
topocentric radius below it), rising and setting.
.TP
.BR new\-moon ", " first\-quarter ", " full\-moon ", " last\-quarter
The moon's apparent longitude 0\(de, 90\(de, 180\(de and 270\(de east of
the sun's.
.TP
.BR march\-equinox ", " june\-solstice ", " september\-equinox ", " december\-solstice
The sun's apparent longitude 0\(de, 90\(de, 180\(de and 270\(de.
.PP
Each name is also accepted with
.B _
for
.BR \- .)roff";

constexpr std::string_view kPhases = R"roff(.BR day ,
.BR civil\-twilight ,
.BR nautical\-twilight ,
.BR astronomical\-twilight ,
.B night
by the sun's elevation (sunrise's, \-6\(de, \-12\(de, \-18\(de);
.B light
is day or civil twilight,
.B dark
the rest.
.B golden\-hour
is the sun's centre from \-4\(de to +6\(de,
.B blue\-hour
from \-6\(de to \-4\(de;
.B moon\-up
is the moon's upper edge above the horizon.)roff";

constexpr std::string_view kOptionsIntroduction =
    R"roff(These go with every subcommand, before or after its name.)roff";

constexpr std::string_view kOutput =
    R"roff(The answer goes to standard output and nothing else; messages go to
standard error.
.B next
prints one line, the instant;
.B wait
prints the instant it waited for;
.BR is ,
.B run
and
.B watch
print nothing;
.B state
prints the state, since and until.)roff";

constexpr std::string_view kExitStatus = R"roff(.TP
.B 0
Success, or the answer is yes.
.TP
.B 1
The answer is no
.RB ( is ),
or no such event within the span searched (400 days, 60 for the moon's
rising and setting, or up to the end of the supported years).
.TP
.B 2
Usage or bad input: the message names the argument and why; or a place
table of the library's data
.RI ( places.bin ,
.IR zone-people.tab )
that cannot be read whole: the message names the file and what is wrong.
.TP
.B 3
A missed
.BR wait ,
or an occurrence of
.B run \-\-count
missed.
.TP
.B 4
.BR run 's
.I COMMAND
or a hook of
.B watch
failed (with
.BR \-\-count ).
.PP
Without
.BR \-\-count ,
.B run
and
.B watch
end only by a signal, with the usual status of death by it (130 for
SIGINT, 143 for SIGTERM in a shell), or by exit 1 or 2 as told above.)roff";

constexpr std::string_view kEnvironment = R"roff(.TP
.B TZ
The system's zone, as the C library reads it.
One that cannot be read (not a zone name, a readable zone file or a POSIX
rule) leaves the process in UTC: the command says so, and exits 2 unless
.B \-\-zone
or
.B \-\-at
gives the place.
.TP
.B TZDIR
The tz database's folder (default
.IR /usr/share/zoneinfo ).
.TP
.B SOLVANE_CONFIG
The config file to read instead of
.IR ~/.config/solvane/config ;
set and empty, none.
A file it names that cannot be read is exit status 2.
.TP
.B XDG_CONFIG_HOME
The folder of the config file and of
.BR watch 's
hooks (default
.IR ~/.config ;
a value that is not an absolute path is ignored).)roff";

constexpr std::string_view kFiles = R"roff(.TP
.I ~/.config/solvane/config
The config file
.RI ( $XDG_CONFIG_HOME/solvane/config
when that is set;
.B SOLVANE_CONFIG
names another): options given once for every run, one argument a line as
on the command line, blanks around a line dropped, blank lines and lines
beginning with
.B #
ignored:
.IP
.nf
# my place
\-\-at=Perth, AU
\-\-zone=Australia/Perth
.fi
.IP
An option the subcommand takes applies as if given before the command
line's; one that another subcommand takes is ignored (so
.B \-\-not\-after
for
.BR next ,
.BR wait
and
.B run
does not trouble
.BR day );
one no subcommand takes, a line that is no option, a missing value, an
option given twice,
.B \-\-help
and
.B \-\-output
(with which
.B calendar
and
.B chart
would write one file) are exit status 2, with the file, the line and the
option named.
The command line overrides the file, option by option, and the place as a
whole:
.BR \-\-at ,
.B \-\-zone
or
.B \-\-zone\-tab\-point
on the command line (or
.BR zone 's
.IR NAME s)
drops the file's three, and its
.B \-\-height
and
.B \-\-horizon
with them.
.BR day ,
.BR zone ,
.B geolocation
and the
.B source
of
.BR \-\-json 's
place
.RB ( config_at ,
.BR config_at_place ,
.BR config_zone_people ,
.BR config_zone_tab )
say when the place came from the file.
.TP
.I lib/systemd/user/solvane\-hooks@.service
Below the prefix
.RI ( /usr
for the Debian package): the template of the user service that runs the
hooks of
.IR ~/.config/solvane/hooks/ EVENT .d/
at every
.IR EVENT .
.TP
.I lib/systemd/user/solvane\-light\-dark.service
The user service that runs
.B solvane watch
from login: the hooks of
.I ~/.config/solvane/hooks/light.d/
and
.IR dark.d/ .
.TP
.IR ~/.config/solvane/hooks/light.d/ ", " ~/.config/solvane/hooks/dark.d/
The hooks of
.BR watch ,
below
.B XDG_CONFIG_HOME
when it is set.)roff";

constexpr std::string_view kExamples = R"roff(.nf
solvane
solvane day \-\-zone Asia/Tokyo \-\-date 2026\-12\-22
solvane next sunset \-\-offset \-00:30
echo $(( $(solvane next sunrise \-\-format epoch) \- $(date +%s) ))
if solvane is dark; then echo lights on; fi
solvane wait sunset \-\-not\-after 21:00 && lights on
solvane now \-\-format daylight \-\-transition \-4,6
solvane calendar \-\-events full\-moon,new\-moon \-\-output moon.ics
solvane calendar \-\-events sunrise,sunset,civil\-dusk \-\-alarm 15 > sun.ics
solvane chart \-\-zone Arctic/Longyearbyen \-\-year 2026 \-\-output sun.svg
.fi
.PP
Hooks at every sunset, as a systemd user service: the executable files of
.I ~/.config/solvane/hooks/sunset.d/
are run at each sunset at the place of the system's zone.
.PP
.nf
mkdir \-p ~/.config/solvane/hooks/sunset.d
install \-m 755 lights\-on ~/.config/solvane/hooks/sunset.d/
systemctl \-\-user enable \-\-now solvane\-hooks@sunset.service
.fi
.PP
Any
.I EVENT
names an instance
.RB ( solvane\-hooks@civil\-dusk.service ).
The place goes in the config file, which every instance reads:
.PP
.nf
mkdir \-p ~/.config/solvane
printf '%s\en' '\-\-at=Perth, AU' > ~/.config/solvane/config
.fi
.PP
Options of one instance go in
.B SOLVANE_OPTIONS
of a drop-in
.RB ( "systemctl \-\-user edit solvane\-hooks@sunset.service" ),
which systemd splits at blanks (so a place's name with a blank belongs in
the config file):
.PP
.nf
[Service]
Environment="SOLVANE_OPTIONS=\-\-not\-after 22:00 \-\-jitter 10m"
.fi
.PP
Dark mode from sunset to sunrise: the hooks of
.I ~/.config/solvane/hooks/dark.d/
and
.I light.d/
at login and at each change.
.PP
The place and the events come from the config file, as for the other
subcommands:
.PP
.nf
solvane state
mkdir \-p ~/.config/solvane/hooks/dark.d ~/.config/solvane/hooks/light.d
install \-m 755 dark\-theme ~/.config/solvane/hooks/dark.d/
install \-m 755 light\-theme ~/.config/solvane/hooks/light.d/
systemctl \-\-user enable \-\-now solvane\-light\-dark.service
.fi)roff";

constexpr std::string_view kSeeAlso = R"roff(.BR date (1),
.BR timerfd_create (2),
.BR tzfile (5),
.BR systemd.service (5),
.BR systemd.exec (5),
.BR geoclue (5),
.BR gammastep (1),
.BR redshift (1))roff";

// Plain text as roff: hyphens as \-, the plus-minus sign as \(+-.
std::string roffText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '-') {
      out += "\\-";
    } else if (text.substr(i).starts_with("\u00B1")) {
      out += "\\(+-";
      i += std::string_view("\u00B1").size() - 1;
    } else if (text[i] == '\\') {
      out += "\\e";
    } else {
      out += text[i];
    }
  }
  return out;
}

// A placeholder in `font` (I: italic), its brackets and bars roman:
// "\fI\(+-HH:MM\fR[\fI:SS\fR]".
std::string placeholderRoff(std::string_view value, std::string_view font) {
  std::string out = std::string("\\f").append(font);
  std::size_t start = 0;
  for (std::size_t at = value.find_first_of("[]|"); start < value.size();
       at = value.find_first_of("[]|", start)) {
    if (at == std::string_view::npos) at = value.size();
    out += roffText(value.substr(start, at - start));
    if (at == value.size()) break;
    out.append("\\fR").append(1, value[at]);
    if (at + 1 < value.size()) out.append("\\f").append(font);
    start = at + 1;
  }
  return out;
}

// The values a subcommand lists (the events of next's --help): each
// "  name  description" line after its heading, as name and description.
struct ListedValue {
  std::string name, description;
};

std::vector<ListedValue> listedValues(const Subcommand& command) {
  std::vector<ListedValue> values;
  if (!command.operandValues) return values;
  const std::string text = command.operandValues();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    start = end + 1;
    if (!line.starts_with("  ")) continue;
    line.remove_prefix(line.find_first_not_of(' '));
    const std::size_t gap = std::min(line.find(' '), line.size());
    std::string_view description = line.substr(gap);
    description.remove_prefix(std::min(description.size(), description.find_first_not_of(' ')));
    values.push_back({std::string(line.substr(0, gap)), std::string(description)});
  }
  return values;
}

// Their names, space-separated.
std::string listedNames(const Subcommand& command) {
  std::string names;
  for (const ListedValue& value : listedValues(command)) {
    if (!names.empty()) names += ' ';
    names += value.name;
  }
  return names;
}

// Whether two rules are one definition (next's --offset in wait).
bool sameRule(const OptionRule& a, const OptionRule& b) {
  return a.name == b.name && a.value == b.value && a.help == b.help && a.manual == b.manual &&
         a.entryWithNext == b.entryWithNext;
}

// The options the subcommand's synopsis names ("(EVENT | --azimuth DEG)");
// throws std::logic_error for one the subcommand does not take.
std::vector<std::string_view> namedInSynopsis(const Subcommand& command) {
  std::vector<std::string_view> named;
  const std::string_view text = command.synopsis;
  for (std::size_t at = text.find("--"); at != std::string_view::npos; at = text.find("--", at)) {
    std::size_t end = text.find_first_of(" []()|", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view name = text.substr(at, end - at);
    at = end;
    if (name == "--") continue;  // the end of the options: "-- COMMAND"
    const bool taken = std::any_of(command.options.begin(), command.options.end(),
                                   [&](const OptionRule& option) { return option.name == name; });
    if (!taken) {
      throw std::logic_error(std::string(command.name) + "'s synopsis names " + std::string(name) +
                             ", which it does not take");
    }
    named.push_back(name);
  }
  return named;
}

// A synopsis in plain notation as roff: options bold, placeholders italic,
// the brackets, bars and "..." roman; an option and its value joined by an
// unbreakable space.
std::string synopsisRoff(std::string_view text) {
  std::string out;
  bool afterOption = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ') {
      ++i;
      const bool placeholder = i < text.size() && text[i] >= 'A' && text[i] <= 'Z';
      out += afterOption && placeholder ? "\\ " : " ";
      continue;
    }
    if (c == '[' || c == ']' || c == '(' || c == ')' || c == '|') {
      out += c;
      afterOption = false;
      ++i;
      continue;
    }
    std::size_t end = text.find_first_of(" []()|", i);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(i, end - i);
    if (word.starts_with("--")) {
      out.append("\\fB").append(roffText(word)).append("\\fR");
      afterOption = true;
    } else if (word == "...") {
      out += "...";
      afterOption = false;
    } else {
      out.append(placeholderRoff(word, "I")).append("\\fR");
      afterOption = false;
    }
    i = end;
  }
  return out;
}

// Roff text whose words are never hyphenated (\% before each).
std::string unhyphenated(std::string_view text) {
  std::string out = "\\%";
  for (const char c : text) {
    out += c;
    if (c == ' ') out += "\\%";
  }
  return out;
}

// One option as the synopsis lists it: "[--after INSTANT]".
std::string synopsisOption(const OptionRule& option) {
  std::string text = "[\\fB" + roffText(option.name) + "\\fR";
  if (option.value.empty()) return text + "]";
  return text.append("\\ ").append(placeholderRoff(option.value, "I")).append("\\fR]");
}

std::string synopsisLine(const Subcommand& command) {
  std::string text(command.synopsis.empty() ? command.operands : command.synopsis);
  constexpr std::string_view kOthers = "[OPTION ...]";
  const std::vector<std::string_view> named = namedInSynopsis(command);
  std::string others;
  for (const OptionRule& option : command.options) {
    if (std::find(named.begin(), named.end(), option.name) != named.end()) continue;
    if (!others.empty()) others += ' ';
    others += synopsisOption(option);
  }
  std::size_t at = text.find(kOthers);
  if (at == std::string::npos) {
    if (others.empty()) return synopsisRoff(text);
    at = text.size();
    text.append(text.empty() ? "" : " ").append(kOthers);
    if (at > 0) ++at;
  }
  std::string line = synopsisRoff(text.substr(0, at));
  line += others;
  line += synopsisRoff(text.substr(at + kOthers.size()));
  return line;
}

// An option's heading in its entry: ".BI \-\-date " YYYY\-MM\-DD"".
std::string entryHeading(const OptionRule& option) {
  if (option.value.empty()) return ".B " + roffText(option.name) + "\n";
  return ".BI " + roffText(option.name) + " \" " + placeholderRoff(option.value, "P").substr(3) +
         "\"\n";
}

// The entries of `options`: each with a text of its own, one heading
// each (.TP, .TQ for a rule whose entry is the next one's); none for a rule
// that `told` holds already.
std::string optionEntries(std::span<const OptionRule> options,
                          std::vector<const OptionRule*>& told) {
  std::string text;
  bool joined = false;
  for (const OptionRule& option : options) {
    const bool before = std::any_of(told.begin(), told.end(), [&](const OptionRule* other) {
      return sameRule(*other, option);
    });
    if (before) continue;
    if (option.manual.empty() && !option.entryWithNext) {
      throw std::logic_error(std::string(option.name) + " has no entry in the manual page");
    }
    told.push_back(&option);
    text.append(joined ? ".TQ\n" : ".TP\n").append(entryHeading(option));
    joined = option.entryWithNext;
    if (!joined) text.append(option.manual).append("\n");
  }
  return text;
}

std::string section(std::string_view name, std::string_view body) {
  std::string text = std::string(".SH ").append(name).append("\n").append(body);
  if (!text.ends_with('\n')) text += '\n';
  return text;
}

}  // namespace

std::string manualPage() {
  std::string page;
  page.append(".TH SOLVANE 1 ")
      .append(kManualDate)
      .append(" \"Solvane " SOLVANE_COMMAND_VERSION "\" \"User Commands\"\n");
  page += section("NAME", std::string("solvane \\- ").append(kName));
  // Lines filled from the left, not spread to the margin.
  std::string synopsis = ".ad l\n.B solvane\n" +
                         unhyphenated(synopsisRoff("[SUBCOMMAND] [OPTION ...] [ARGUMENT ...]"));
  for (const Subcommand& command : subcommands()) {
    synopsis.append("\n.br\n.B solvane ").append(command.name).append("\n");
    synopsis += unhyphenated(synopsisLine(command));
  }
  synopsis += "\n.ad b";
  page += section("SYNOPSIS", synopsis);
  page += section("DESCRIPTION", kDescription);
  page += ".SH SUBCOMMANDS\n";
  std::vector<const OptionRule*> told;
  for (const Subcommand& command : subcommands()) {
    if (command.manual.empty()) {
      throw std::logic_error(std::string(command.name) + " has no section in the manual page");
    }
    page.append(".SS ").append(command.name).append("\n");
    page.append(command.manual).append("\n");
    page += optionEntries(command.options, told);
  }
  page += section("EVENTS", kEvents);
  page += section("PHASES", kPhases);
  std::vector<OptionRule> global(globalOptions().begin(), globalOptions().end());
  global.push_back(kVersionOption);
  page +=
      section("OPTIONS", std::string(kOptionsIntroduction) + "\n" + optionEntries(global, told));
  page += section("OUTPUT", kOutput);
  page += section("EXIT STATUS", kExitStatus);
  page += section("ENVIRONMENT", kEnvironment);
  page += section("FILES", kFiles);
  page += section("EXAMPLES", kExamples);
  page += section("SEE ALSO", kSeeAlso);
  return page;
}

}  // namespace solvane::cli

namespace solvane::cli {

namespace {

constexpr std::string_view kCompletionStart =
    R"bash(# bash completion for solvane(1), written by solvane --generate bash from
# the command's option rules (docs/building.md): do not edit.

_solvane_zones() {
  local folder=${TZDIR:-/usr/share/zoneinfo}
  [[ -r $folder/zone1970.tab ]] || folder=/usr/share/zoneinfo
  awk '!/^#/ && NF >= 3 { print $3 }' "$folder/zone.tab" "$folder/zone1970.tab" 2>/dev/null | sort -u
  echo UTC
}

_solvane() {
  local cur prev words cword
  _init_completion || return

  local subcommands=")bash";

// What the completion does for a value of `completion` (and `choices`):
// the lines of a case branch.
std::string completionAction(ValueCompletion completion, std::string_view choices) {
  switch (completion) {
    case ValueCompletion::zoneName:
      return "COMPREPLY=($(compgen -W \"$(_solvane_zones)\" -- \"$cur\"))";
    case ValueCompletion::fileName:
      return "_filedir";
    case ValueCompletion::listed:
      return "COMPREPLY=($(compgen -W \"$values\" -- \"$cur\"))";
    case ValueCompletion::listedOrAll:
      // A comma-separated list: the item after the last comma.
      return "local head=\"\"\n"
             "      [[ $cur == *,* ]] && head=${cur%,*},\n"
             "      COMPREPLY=($(compgen -P \"$head\" -W \"$values all\" -- \"${cur##*,}\"))\n"
             "      compopt -o nospace 2>/dev/null";
    case ValueCompletion::none:
      break;
  }
  if (choices.empty()) return {};
  return std::string("COMPREPLY=($(compgen -W \"").append(choices).append("\" -- \"$cur\"))");
}

// The case branches of the options that take a value: "PATTERN)" with its
// action, for the subcommand `name` ("*" for every one); those with nothing
// to offer go to `plain`, for one branch of them all.
std::string valueBranches(std::string_view name, std::span<const OptionRule> options,
                          std::string& plain) {
  std::string text;
  for (const OptionRule& option : options) {
    if (option.value.empty()) continue;
    std::string pattern = std::string(name).append(":").append(option.name);
    const std::string action = completionAction(option.completion, option.choices);
    if (action.empty()) {
      plain.append(plain.empty() ? "" : " | ").append(pattern);
      continue;
    }
    text.append("    ").append(pattern).append(")\n      ").append(action);
    text.append("\n      return\n      ;;\n");
  }
  return text;
}

std::string optionNames(std::span<const OptionRule> options) {
  std::string text;
  for (const OptionRule& option : options) {
    if (!text.empty()) text += ' ';
    text += option.name;
  }
  return text;
}

}  // namespace

std::string bashCompletion() {
  std::string names;
  std::string commandLines;  // the subcommands that run a COMMAND after "--"
  for (const Subcommand& command : subcommands()) {
    if (!names.empty()) names += ' ';
    names += command.name;
    if (command.operands.find("-- COMMAND") != std::string_view::npos) {
      commandLines.append(commandLines.empty() ? "" : " | ").append(command.name);
    }
  }
  std::string text(kCompletionStart);
  text.append(names).append("\"\n");
  text += R"bash(  local subcommand="" i
  for ((i = 1; i < cword; i++)); do
    if [[ " $subcommands " == *" ${words[i]} "* ]]; then
      subcommand=${words[i]}
      break
    fi
  done
)bash";
  if (!commandLines.empty()) {
    text.append("  # After \"--\": a command line of its own.\n  case $subcommand in\n    ")
        .append(commandLines)
        .append(R"bash()
      for ((i = 2; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
          _command_offset $((i + 1))
          return
        fi
      done
      ;;
  esac
)bash");
  }
  // Each subcommand's options and listed values (the events of next).
  // Each list of values once (next's events are wait's, run's, ...).
  std::vector<std::string> lists;
  for (const Subcommand& command : subcommands()) {
    const std::string list = listedNames(command);
    if (!list.empty() && std::find(lists.begin(), lists.end(), list) == lists.end()) {
      lists.push_back(list);
    }
  }
  for (std::size_t i = 0; i < lists.size(); ++i) {
    text.append("  local values").append(std::to_string(i + 1)).append("=\"");
    text.append(lists[i]).append("\"\n");
  }
  text += "  local options values\n  case ${subcommand:-" +
          std::string(subcommands().front().name) + "} in\n";
  for (const Subcommand& command : subcommands()) {
    text.append("    ").append(command.name).append(")\n");
    text.append("      options=\"").append(optionNames(command.options)).append("\"\n");
    const auto list = std::find(lists.begin(), lists.end(), listedNames(command));
    if (list != lists.end()) {
      text.append("      values=$values").append(std::to_string(list - lists.begin() + 1));
      text += '\n';
    }
    text += "      ;;\n";
  }
  text.append("  esac\n  options+=\" ").append(optionNames(globalOptions())).append("\"\n");
  text.append("  [[ -z $subcommand ]] && options+=\" ")
      .append(kVersionOption.name)
      .append("\"\n\n");
  // The value of the option before the word.
  text += "  case ${subcommand:-" + std::string(subcommands().front().name) + "}:$prev in\n";
  std::string plain;
  for (const Subcommand& command : subcommands()) {
    text += valueBranches(command.name, command.options, plain);
  }
  text += valueBranches("*", globalOptions(), plain);
  // A value of one's own: nothing to offer.
  if (!plain.empty()) text.append("    ").append(plain).append(")\n      return\n      ;;\n");
  text += "  esac\n\n";
  text += R"bash(  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  case $subcommand in
    "")
      COMPREPLY=($(compgen -W "$subcommands" -- "$cur"))
      ;;
)bash";
  for (const Subcommand& command : subcommands()) {
    if (command.operandCompletion == ValueCompletion::none) continue;
    text.append("    ").append(command.name).append(")\n      ");
    text.append(completionAction(command.operandCompletion, {})).append("\n      ;;\n");
  }
  text += "  esac\n} && complete -F _solvane solvane\n";
  return text;
}

namespace {

// Text in a cell of a Markdown table: its bars escaped (also in code).
std::string cell(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

// The synopsis of a subcommand in plain text: "solvane next (EVENT | ...)
// [OPTION ...]".
std::string plainSynopsis(const Subcommand& command) {
  std::string text = std::string("solvane ").append(command.name);
  const std::string_view operands = command.synopsis.empty() ? command.operands : command.synopsis;
  if (!operands.empty()) text.append(" ").append(operands);
  if (operands.find("[OPTION ...]") == std::string_view::npos && !command.options.empty()) {
    text += " [OPTION ...]";
  }
  return text;
}

std::string optionRows(std::span<const OptionRule> options) {
  std::string text = "| Option | Values | Default | What it does |\n|---|---|---|---|\n";
  for (const OptionRule& option : options) {
    std::string left(option.name);
    if (!option.value.empty()) left.append(" ").append(option.value);
    std::string values;
    for (std::size_t start = 0; start < option.choices.size();) {
      std::size_t end = option.choices.find(' ', start);
      if (end == std::string_view::npos) end = option.choices.size();
      values.append(values.empty() ? "`" : ", `")
          .append(option.choices.substr(start, end - start))
          .append("`");
      start = end + 1;
    }
    text.append("| `").append(cell(left)).append("` | ").append(values).append(" | ");
    text.append(cell(option.defaultValue)).append(" | ").append(cell(option.help)).append(" |\n");
  }
  return text;
}

// The values of a listed operand ("  name  description" lines) as rows.
std::string valueRows(const Subcommand& command) {
  std::string text = "| " + std::string(command.operands) + " | What it is |\n|---|---|\n";
  for (const ListedValue& value : listedValues(command)) {
    text.append("| `").append(value.name).append("` | ").append(cell(value.description));
    text.append(" |\n");
  }
  return text;
}

}  // namespace

std::string markdownTables() {
  std::string text = "| Command | What it does |\n|---|---|\n";
  for (const Subcommand& command : subcommands()) {
    text.append("| `").append(cell(plainSynopsis(command))).append("` | ");
    text.append(cell(command.summary)).append(" |\n");
  }
  text.append("\nWithout a subcommand, `solvane` runs `")
      .append(subcommands().front().name)
      .append(
          "`. The options of each subcommand, and the global ones that go with every "
          "subcommand, before or after its name:\n");
  for (const Subcommand& command : subcommands()) {
    if (command.options.empty()) continue;
    text.append("\n### `solvane ").append(command.name).append("`\n\n");
    text += optionRows(command.options);
  }
  std::vector<OptionRule> global(globalOptions().begin(), globalOptions().end());
  global.push_back(kVersionOption);
  text += "\n### Global options\n\n" + optionRows(global);
  // Each list of an operand's values once (next's, wait's and run's EVENT).
  std::vector<std::string (*)()> shown;
  for (const Subcommand& command : subcommands()) {
    if (command.operandCompletion != ValueCompletion::listed) continue;
    if (std::find(shown.begin(), shown.end(), command.operandValues) != shown.end()) continue;
    shown.push_back(command.operandValues);
    text.append("\n### ").append(command.operands).append(" of ");
    std::string users;
    for (const Subcommand& other : subcommands()) {
      if (other.operandValues != command.operandValues ||
          other.operandCompletion != ValueCompletion::listed) {
        continue;
      }
      users.append(users.empty() ? "" : ", ").append("`").append(other.name).append("`");
    }
    text.append(users).append("\n\n").append(valueRows(command));
  }
  return text;
}

std::optional<std::string> generatedDocument(std::string_view kind) {
  if (kind == "man") return manualPage();
  if (kind == "bash") return bashCompletion();
  if (kind == "markdown") return markdownTables();
  return std::nullopt;
}

}  // namespace solvane::cli
