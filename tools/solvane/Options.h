// Long options as the solvane command takes them: "--name VALUE",
// "--name=VALUE" and flags "--name"; "--" ends the options.
#ifndef SOLVANE_TOOLS_OPTIONS_H_
#define SOLVANE_TOOLS_OPTIONS_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace solvane::cli {

// What the bash completion offers for an option's value, besides its
// choices.
enum class ValueCompletion {
  none,         // nothing, or the choices when there are
  zoneName,     // the zones of the tz database's tables
  fileName,     // a file
  listed,       // one of the subcommand's listed values (watch's events)
  listedOrAll,  // the same, comma-separated (calendar's --events), or all
};

// An option, defined once: what the parser takes, and every text that
// tells of it (--help, the manual page, the completion, docs/command.md are
// written from these; see Documents.h).
struct OptionRule {
  std::string_view name = {};   // with its dashes: "--date"
  std::string_view value = {};  // the value's placeholder ("YYYY-MM-DD"), empty for a flag
  std::string_view help = {};   // one line
  // What it stands for when absent ("today in each zone"), when there is
  // something to say: --help ends the line with "(default: ...)".
  std::string_view defaultValue = {};
  bool repeatable = false;  // may be given more than once (--zone of day)
  // The values it takes when they are a short fixed list, space-separated
  // ("rfc3339 epoch"), for the completion; empty otherwise.
  std::string_view choices = {};
  // Its entry in the manual page, roff: the paragraphs under its heading.
  // Empty for a rule that another subcommand's section tells, where the
  // same rule has its text (wait's --offset is next's).
  std::string_view manual = {};
  // Its entry is the next option's: two headings over one text
  // (--not-before and --not-after).
  bool entryWithNext = false;
  ValueCompletion completion = ValueCompletion::none;
};

class ParsedOptions {
 public:
  // The option's value, the last one given; nullopt when absent.
  std::optional<std::string> value(std::string_view name) const;
  // Every value given for the option, in order.
  std::vector<std::string> values(std::string_view name) const;
  bool has(std::string_view name) const;
  void add(std::string_view name, std::string value);
  // The same for a value that came from elsewhere than the command line:
  // `origin` says where ("/home/ada/.config/solvane/config:3").
  void add(std::string_view name, std::string value, std::string origin);
  // Where the option's last value came from: its origin, or nullopt when it
  // was given on the command line or is absent.
  std::optional<std::string> origin(std::string_view name) const;
  // Every option's name, in the order given, once each.
  std::vector<std::string> names() const;
  // The entries of `later` after these, with their origins.
  void append(const ParsedOptions& later);

 private:
  struct Entry {
    std::string name, value, origin;  // origin empty: the command line
  };
  std::vector<Entry> entries_;
};

struct ParsedArguments {
  ParsedOptions options;
  std::vector<std::string> operands;
  // How many operands came before "--", when it was given: the operands
  // after it are another program's command line (run's COMMAND).
  std::optional<std::size_t> operandsBeforeEnd;
};

// Parses `arguments` against `rules` (any number of lists). Throws
// CommandError (usage) for an unknown option, a missing value, a value
// given to a flag, and an option given twice that is not repeatable.
ParsedArguments parseArguments(std::span<const std::string_view> arguments,
                               std::span<const std::span<const OptionRule>> rules);

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_OPTIONS_H_
