// The solvane command's subcommands: what each is given, what it returns,
// and the one table that lists them (Subcommands.cpp).
//
// A subcommand is a handler `int run(Invocation&)` in a file of its own and
// one row of the table: its name, handler, operands, options, one line of
// help and its section of the manual page. The dispatcher parses the row's
// options and the global ones, answers --help from the row, and calls the
// handler with what it parsed; the manual page, the bash completion and
// docs/command.md's tables are written from the rows (Documents.h).
// A handler returns the exit status (ExitStatus) or throws CommandError.
#ifndef SOLVANE_TOOLS_COMMAND_H_
#define SOLVANE_TOOLS_COMMAND_H_

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <solvane/Instant.h>

#include "Options.h"

namespace solvane::cli {

// The exit statuses a shell tests.
enum ExitStatus : int {
  kExitTrue = 0,    // success, or the answer is yes
  kExitFalse = 1,   // the answer is no, or no such event within the span searched
  kExitUsage = 2,   // usage or bad input
  kExitMissed = 3,  // a wait whose instant passed by more than the grace
  kExitFailed = 4,  // run or watch: COMMAND or a hook failed
};

// An error that ends the command: the message goes to stderr, prefixed
// "solvane: ", and the status is the exit status. For usage errors the
// message names the argument and why it is wrong.
class CommandError : public std::runtime_error {
 public:
  CommandError(int status, const std::string& message, std::string argument = {})
      : std::runtime_error(message), status_(status), argument_(std::move(argument)) {}
  int status() const noexcept { return status_; }
  // The argument a usage error is about ("--at"), empty when none is named:
  // an option that came from the config file is then told by its line.
  const std::string& argument() const noexcept { return argument_; }

 private:
  int status_;
  std::string argument_;
};

// A usage error about `argument` (an option such as "--at" or an operand
// such as "EVENT"): "--at: not a coordinate ...". `argument` may be what
// the user typed: it is written as printableText gives it.
CommandError usageError(std::string_view argument, std::string_view why);

// `text` with what a terminal would act on escaped: the C0 controls, DEL,
// the C1 controls and bytes that are not UTF-8 as \xHH (tab, line feed and
// carriage return as \t, \n, \r); other UTF-8 as it is. Backslashes are
// left alone, so that the text may already hold escapes.
std::string printableText(std::string_view text);

// Input quoted in a message: "\"" + text + "\"", with printableText's
// escapes and a backslash or double quote in it escaped too.
std::string quotedInput(std::string_view text);

struct Subcommand;

// What a handler is given.
struct Invocation {
  const Subcommand& command;
  ParsedOptions options;                    // the subcommand's and the global options
  std::vector<std::string> operands;        // the arguments that are no option
  std::function<solvane::Instant()> clock;  // the wall clock
  std::FILE* out;                           // the answer
  std::FILE* err;                           // messages
  // How many operands came before "--", when it was given (Options.h).
  std::optional<std::size_t> operandsBeforeEnd = std::nullopt;
};

using Handler = int (*)(Invocation&);

struct Subcommand {
  std::string_view name;
  Handler run;
  std::string_view operands;            // synopsis of the operands: "EVENT", "[NAME ...]"
  int minOperands, maxOperands;         // maxOperands -1: any number
  std::span<const OptionRule> options;  // its own options; the global ones come with every row
  std::string_view summary;             // one line of help
  // The values its operand takes, for --help and the bash completion: a
  // heading ("events:") and one "  name  description" line each; nullptr
  // when there is no list.
  std::string (*operandValues)() = nullptr;
  // What its exit statuses mean, for --help, when it says more than the
  // overall help: "exit status: 0 ...\n"; empty when not.
  std::string_view exitStatus = {};
  // Its line of the manual page's synopsis, when it says more than the
  // operands: the operands with the options that stand instead of them
  // ("(EVENT | --azimuth DEG)"), and "[OPTION ...]" where the others go
  // (at the end when absent). Options in capitals are placeholders.
  std::string_view synopsis = {};
  // Its section of the manual page, roff: what it does, before the entries
  // of its options.
  std::string_view manual = {};
  // What the bash completion offers for its operand: its listed values
  // (next's events), a zone's name (zone's NAME), or nothing.
  ValueCompletion operandCompletion = ValueCompletion::none;
};

// The table of subcommands, in the order the help lists them; the first is
// the one run when none is named.
std::span<const Subcommand> subcommands() noexcept;

// The global options every subcommand takes: --zone, --at, --json, --help.
std::span<const OptionRule> globalOptions() noexcept;

// --version, which the command answers before any subcommand is named.
extern const OptionRule kVersionOption;

// The whole command: parses `arguments` (argv without the program name),
// runs the subcommand and returns the exit status. Never throws.
int runCommand(std::span<const std::string_view> arguments, std::function<solvane::Instant()> clock,
               std::FILE* out, std::FILE* err);

// The help of a subcommand, as --help prints it.
std::string subcommandHelp(const Subcommand& command);

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_COMMAND_H_
