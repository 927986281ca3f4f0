// The config file: options given once for every run, one argument a line
// in the command line's own grammar, as ripgrep's config file takes them.
//
// The file is $SOLVANE_CONFIG when that is set (set and empty: no file),
// else $XDG_CONFIG_HOME/solvane/config, else ~/.config/solvane/config; a
// default file that does not exist is no file. Each line is one argument:
// "--at=Perth, AU", "--zone=Europe/Paris", or an option alone with its value
// on the next line; blanks around a line are dropped, and blank lines and
// lines beginning with # are ignored.
//
// An option the subcommand run takes applies as if it were given before the
// command line's; one that another subcommand takes is ignored; one that no
// subcommand takes, a line that is no option, a value missing or given to a
// flag, an option the file gives twice (not being repeatable), --help and
// --output (which would have calendar and chart write one file) are usage
// errors naming the file and the line. The command line overrides the file
// option by option, and the place as a whole: --at, --zone or
// --zone-tab-point on the command line (or zone's NAME operands) drop all
// three from the file.
#ifndef SOLVANE_TOOLS_CONFIG_H_
#define SOLVANE_TOOLS_CONFIG_H_

#include <optional>
#include <string>
#include <string_view>

#include "Command.h"
#include "Options.h"

namespace solvane::cli {

// The config file to read: its path, and whether SOLVANE_CONFIG named it
// (then a file that does not exist is an error). nullopt for none:
// SOLVANE_CONFIG set and empty, or no XDG_CONFIG_HOME and no HOME.
struct ConfigLocation {
  std::string path;
  bool named;
};
std::optional<ConfigLocation> configLocation();

// The user's configuration folder: XDG_CONFIG_HOME when it is an absolute
// path (freedesktop.org's XDG base directories, 0.8), else ~/.config by
// HOME; nullopt without either. The config file and watch's hooks are
// below it.
std::optional<std::string> userConfigFolder();

// The options of `parsed` (the command line's, for `command`) with the
// config file's merged in before them, each of the file's with its origin
// "FILE:LINE" (ParsedOptions::origin). Throws CommandError (usage) for a
// bad line, naming the file and the line, and for a file that cannot be
// read.
void applyConfigFile(const Subcommand& command, ParsedArguments& parsed);

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_CONFIG_H_
