// Where a subcommand's answer goes: standard output, or what --output
// names, written without destroying what is there.
#ifndef SOLVANE_TOOLS_OUTPUT_H_
#define SOLVANE_TOOLS_OUTPUT_H_

#include <string_view>

#include "Command.h"

namespace solvane::cli {

// --output PATH, by what PATH is (a symbolic link followed to its target,
// up to 40 of them):
//  - nothing yet: a new file, written under a temporary name beside it and
//    renamed to it, with the permissions the umask gives a new file;
//  - a regular file: replaced the same way, so that a calendar app or web
//    server fetching it never reads half a file, keeping its permission
//    bits and, where the process may set them, its owner and group;
//  - a FIFO or a character device (/dev/null, a terminal): written straight
//    into, as a shell's redirection would;
//  - one of the process's own descriptors (/dev/stdout, /dev/stderr,
//    /dev/fd/N, /proc/self/fd/N): written to that descriptor;
//  - anything else (a directory, a socket, a block device): refused.
// "-" or none: the invocation's standard output. Throws CommandError
// (status 2) naming PATH when it is refused or cannot be written.
void writeAnswer(const Invocation& invocation, std::string_view text);

// Throws a usage error when --output names a PNG file, which the command
// does not write: `writes` says what it does ("SVG").
void refuseImageOutput(const Invocation& invocation, std::string_view writes);

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_OUTPUT_H_
