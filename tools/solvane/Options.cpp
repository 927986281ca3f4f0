#include "Options.h"

#include <algorithm>

#include "Command.h"

namespace solvane::cli {

std::optional<std::string> ParsedOptions::value(std::string_view name) const {
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    if (entry->name == name) return entry->value;
  }
  return std::nullopt;
}

std::vector<std::string> ParsedOptions::values(std::string_view name) const {
  std::vector<std::string> found;
  for (const Entry& entry : entries_) {
    if (entry.name == name) found.push_back(entry.value);
  }
  return found;
}

bool ParsedOptions::has(std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& entry) { return entry.name == name; });
}

void ParsedOptions::add(std::string_view name, std::string value) {
  entries_.push_back({std::string(name), std::move(value), {}});
}

void ParsedOptions::add(std::string_view name, std::string value, std::string origin) {
  entries_.push_back({std::string(name), std::move(value), std::move(origin)});
}

std::optional<std::string> ParsedOptions::origin(std::string_view name) const {
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    if (entry->name == name) {
      if (entry->origin.empty()) return std::nullopt;
      return entry->origin;
    }
  }
  return std::nullopt;
}

std::vector<std::string> ParsedOptions::names() const {
  std::vector<std::string> found;
  for (const Entry& entry : entries_) {
    if (std::find(found.begin(), found.end(), entry.name) == found.end()) {
      found.push_back(entry.name);
    }
  }
  return found;
}

void ParsedOptions::append(const ParsedOptions& later) {
  entries_.insert(entries_.end(), later.entries_.begin(), later.entries_.end());
}

ParsedArguments parseArguments(std::span<const std::string_view> arguments,
                               std::span<const std::span<const OptionRule>> rules) {
  auto find = [&](std::string_view name) -> const OptionRule* {
    for (const auto& list : rules) {
      for (const OptionRule& rule : list) {
        if (rule.name == name) return &rule;
      }
    }
    return nullptr;
  };
  ParsedArguments parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (optionsEnded || !argument.starts_with("--")) {
      // A lone "-" or a negative number is an operand, not an option.
      if (!optionsEnded && argument.size() > 1 && argument[0] == '-' &&
          !(argument[1] >= '0' && argument[1] <= '9')) {
        throw usageError(argument, "unknown option (options are long: --name)");
      }
      parsed.operands.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      parsed.operandsBeforeEnd = parsed.operands.size();
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const OptionRule* rule = find(name);
    if (!rule) throw usageError(name, "unknown option");
    if (!rule->repeatable && parsed.options.has(name)) {
      throw usageError(name, "given more than once");
    }
    if (rule->value.empty()) {
      if (equals != std::string_view::npos) throw usageError(name, "takes no value");
      parsed.options.add(name, "");
    } else if (equals != std::string_view::npos) {
      parsed.options.add(name, std::string(argument.substr(equals + 1)));
    } else if (i + 1 < arguments.size()) {
      parsed.options.add(name, std::string(arguments[++i]));
    } else {
      throw usageError(name, std::string("needs a value, ").append(rule->value));
    }
  }
  return parsed;
}

}  // namespace solvane::cli
