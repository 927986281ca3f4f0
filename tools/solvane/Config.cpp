#include "Config.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace solvane::cli {

namespace {

// A config file holds a few lines; more than this is not one.
constexpr std::size_t kMaxConfigBytes = 64 * 1024;

// The options that together give the place: the command line's replace
// the file's as a whole, so that --zone Asia/Tokyo is not placed at the
// file's --at.
constexpr std::array<std::string_view, 3> kPlaceOptions{"--at", "--zone", "--zone-tab-point"};
// What belongs to the file's place besides: its observer's height and
// skyline, which would mean nothing at another place.
constexpr std::array<std::string_view, 2> kPlaceObserverOptions{"--height", "--horizon"};

// Whether the file's option `name` goes with its place, when the command
// line names another.
bool isPlaceOption(std::string_view name) {
  return std::find(kPlaceOptions.begin(), kPlaceOptions.end(), name) != kPlaceOptions.end() ||
         std::find(kPlaceObserverOptions.begin(), kPlaceObserverOptions.end(), name) !=
             kPlaceObserverOptions.end();
}

// The file's text; nullopt when it does not exist and was not named.
std::optional<std::string> configText(const ConfigLocation& location) {
  auto failed = [&](std::string_view why) {
    return CommandError(kExitUsage,
                        (location.named ? "SOLVANE_CONFIG: cannot read " : "cannot read ") +
                            quotedInput(location.path) + ": " + std::string(why));
  };
  const int descriptor = ::open(location.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    if (errno == ENOENT && !location.named) return std::nullopt;
    throw failed(std::strerror(errno));
  }
  std::string text;
  char buffer[4096];
  while (true) {
    const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(descriptor);
      throw failed(std::strerror(error));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > kMaxConfigBytes) {
      ::close(descriptor);
      throw failed("more than 64 KiB, which no config file needs");
    }
  }
  ::close(descriptor);
  return text;
}

const OptionRule* ruleIn(std::span<const OptionRule> rules, std::string_view name) {
  for (const OptionRule& rule : rules) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

// The rule `command` parses `name` with (its own or a global one), and
// whether it takes it; else the rule of another subcommand that does.
const OptionRule* ruleFor(const Subcommand& command, std::string_view name, bool& taken) {
  taken = true;
  if (const OptionRule* rule = ruleIn(command.options, name)) return rule;
  if (const OptionRule* rule = ruleIn(globalOptions(), name)) return rule;
  taken = false;
  for (const Subcommand& other : subcommands()) {
    if (const OptionRule* rule = ruleIn(other.options, name)) return rule;
  }
  return nullptr;
}

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  return line;
}

}  // namespace

std::optional<ConfigLocation> configLocation() {
  if (const char* named = std::getenv("SOLVANE_CONFIG")) {
    if (!*named) return std::nullopt;
    return ConfigLocation{named, true};
  }
  const std::optional<std::string> folder = userConfigFolder();
  if (!folder) return std::nullopt;
  return ConfigLocation{*folder + "/solvane/config", false};
}

std::optional<std::string> userConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // As freedesktop.org's XDG base directories have it: a relative path is ignored.
  if (xdg && *xdg == '/') return std::string(xdg);
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config";
  return std::nullopt;
}

void applyConfigFile(const Subcommand& command, ParsedArguments& parsed) {
  const std::optional<ConfigLocation> location = configLocation();
  if (!location) return;
  const std::optional<std::string> text = configText(*location);
  if (!text) return;

  ParsedOptions file;
  std::vector<std::string> given;  // the file's options, for "given more than once"
  std::string_view rest(*text);
  int number = 0;
  const OptionRule* awaiting = nullptr;  // an option whose value is the next line
  std::string awaitingOrigin;
  bool awaitingApplies = false;
  auto lineError = [&](const std::string& origin, std::string_view argument, std::string_view why) {
    return CommandError(kExitUsage,
                        origin + ": " + printableText(argument) + ": " + std::string(why));
  };
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = trimmed(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    ++number;
    const std::string origin = location->path + ":" + std::to_string(number);
    if (line.empty() || line.front() == '#') continue;
    if (awaiting) {
      // The value of the option on the line before, taken whole.
      if (awaitingApplies) file.add(awaiting->name, std::string(line), awaitingOrigin);
      awaiting = nullptr;
      continue;
    }
    if (!line.starts_with("--") || line == "--") {
      throw lineError(origin, line, "not an option (one option a line, as --at=Lyon)");
    }
    const std::size_t equals = line.find('=');
    const std::string_view name = line.substr(0, equals);
    bool applies = false;
    const OptionRule* rule = ruleFor(command, name, applies);
    if (!rule) throw lineError(origin, name, "unknown option (no subcommand takes it)");
    if (name == "--help") throw lineError(origin, name, "not for a config file");
    // One file for every run would have calendar and chart write over each
    // other's answer.
    if (name == "--output") {
      throw lineError(origin, name, "not for a config file: name the file on the command line");
    }
    if (!rule->repeatable && std::find(given.begin(), given.end(), name) != given.end()) {
      throw lineError(origin, name, "given more than once");
    }
    given.emplace_back(name);
    if (rule->value.empty()) {
      if (equals != std::string_view::npos) throw lineError(origin, name, "takes no value");
      if (applies) file.add(name, "", origin);
    } else if (equals != std::string_view::npos) {
      if (applies) file.add(name, std::string(line.substr(equals + 1)), origin);
    } else {
      awaiting = rule;
      awaitingOrigin = origin;
      awaitingApplies = applies;
    }
  }
  if (awaiting) {
    throw lineError(awaitingOrigin, awaiting->name,
                    std::string("needs a value, ").append(awaiting->value) +
                        " (after = on its line, or on the next)");
  }

  // The command line overrides the file: option by option, and the place
  // as a whole.
  const ParsedOptions& line = parsed.options;
  const bool placeGiven = std::any_of(kPlaceOptions.begin(), kPlaceOptions.end(),
                                      [&](std::string_view name) { return line.has(name); }) ||
                          (command.name == "zone" && !parsed.operands.empty());
  ParsedOptions merged;
  for (const std::string& name : file.names()) {
    if (line.has(name) || (placeGiven && isPlaceOption(name))) continue;
    const std::vector<std::string> values = file.values(name);
    const std::string origin = file.origin(name).value_or(location->path);
    for (const std::string& value : values) merged.add(name, value, origin);
  }
  merged.append(line);
  parsed.options = std::move(merged);
}

}  // namespace solvane::cli
