// Where a subcommand's answer goes: standard output, or what --output
// names, written without destroying what is there.
#ifndef SOLVANE_TOOLS_OUTPUT_H_
#define SOLVANE_TOOLS_OUTPUT_H_

#include <initializer_list>
#include <memory>
#include <string_view>

#include "Command.h"
#include "Options.h"

namespace solvane::cli {

// --output PATH, by what PATH is (a symbolic link followed to its target,
// up to 40 of them):
//  - nothing yet: a new file, written under a temporary name in its folder
//    (".solvane-" and six characters, so that any name the folder takes
//    works) and renamed to it, with the permissions the umask gives a new
//    file; refused where the folder takes no new file, as a shell's `>`;
//  - a regular file: refused where the process may not write it, as `>`
//    would refuse (a read-only file, another user's); else replaced the
//    same way, so that a calendar app or web server fetching it never reads
//    half a file, keeping its permission bits and, where the process may
//    set them, its owner and group. A replaced file is a new one: its other
//    hard links keep what it held. Where its folder takes no temporary (a
//    read-only folder) or refuses the rename (another user's file in a
//    sticky folder), it is truncated and written in place, as `>` writes,
//    and a line on `err` says so;
//  - a FIFO or a character device (/dev/null, a terminal): written straight
//    into, as a shell's redirection would;
//  - one of the process's own descriptors (/dev/stdout, /dev/stderr,
//    /dev/fd/N, /proc/self/fd/N): written to that descriptor;
//  - anything else (a directory, a socket, a block device): refused.
// "-" or none: the invocation's standard output. SIGHUP, SIGINT or SIGTERM
// while a temporary exists removes it, then ends the process by the signal
// (a signal the process ignores stays ignored).
//
// AnswerStream takes the answer piece by piece, so that a long one is never
// held whole; writeAnswer writes one that is.
class AnswerStream {
 public:
  // Opens what --output names. Throws CommandError (status 2) naming PATH
  // when it is refused or cannot be opened.
  explicit AnswerStream(const Invocation& invocation);
  // Unfinished (an error, an exception): the temporary is removed and the
  // file left as it was.
  ~AnswerStream();
  AnswerStream(const AnswerStream&) = delete;
  AnswerStream& operator=(const AnswerStream&) = delete;

  // Appends `text` (buffered). Throws CommandError when it cannot be written.
  void write(std::string_view text);
  // The answer is whole: written out, and the temporary takes the file's
  // name. Throws CommandError when that fails.
  void finish();

 private:
  class Destination;
  std::unique_ptr<Destination> destination_;
};

// `text` as the whole answer: an AnswerStream written and finished.
void writeAnswer(const Invocation& invocation, std::string_view text);

// Throws a usage error when --output names a PNG file, which the command
// does not write: `writes` says what it does ("SVG").
void refuseImageOutput(const Invocation& invocation, std::string_view writes);

// The answer's format that --format names among `formats`, the first of
// them when it is not given. Where "json" is among them, --json chooses it
// too, and conflicts with a --format that names another. Throws a usage
// error naming --format for a name not among them ("unknown format "png"
// (ics, csv or json)"), or naming --json for the conflict.
std::string_view formatOf(const ParsedOptions& options,
                          std::initializer_list<std::string_view> formats);

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_OUTPUT_H_
