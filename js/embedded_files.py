#!/usr/bin/env python3
"""Writes the C++ source that compiles files into the WebAssembly module
(src/os/EmbeddedFiles.h): each file's bytes once however many names share
them (the tz links), and a table of their paths sorted for a binary search.
The module then needs no file system, and nothing is made when it loads: a
zone's rules are read from these bytes when the zone is first asked for.

    embedded_files.py OUTPUT.cpp PATH=FILE... DIRECTORY/=FOLDER...

PATH=FILE embeds FILE as PATH; a PATH ending in / embeds every regular file
under FOLDER (symbolic links followed) by its path below it.
"""

import os
import sys


def without_version1_data(tzif: bytes) -> bytes:
    # A zone file of version 2 or later (RFC 8536) with the version 1 block
    # zic -b slim writes: no transitions, one UTC type, one NUL. Its readers
    # in the module, cctz and the library's own, skip that block and read the
    # 64-bit data after it; a fat file's 32-bit copy of its transitions is
    # otherwise a third of its bytes. Other files are kept byte for byte.
    if len(tzif) < 44 or tzif[4:5] < b"2":
        return tzif
    counts = [int.from_bytes(tzif[20 + 4 * i:24 + 4 * i], "big") for i in range(6)]
    isut, isstd, leaps, times, types, characters = counts
    second = 44 + 5 * times + 6 * types + characters + 8 * leaps + isstd + isut
    if tzif[second:second + 4] != b"TZif":
        return tzif
    empty = tzif[:5] + bytes(15) + b"".join(n.to_bytes(4, "big") for n in (0, 0, 0, 0, 1, 1))
    return empty + bytes(6) + b"\0" + tzif[second:]


def without_comments(data: bytes) -> bytes:
    # The tables' comment lines ("#" first), which no call reads, but "# Records:
    # N", which the place tables' reader checks its record count against (a "#"
    # later in a line, as backward's "#= TARGET1", stays). Zone files (TZif)
    # lose only their version 1 data.
    if data.startswith(b"TZif"):
        return without_version1_data(data)
    lines = data.splitlines(keepends=True)
    return b"".join(l for l in lines if not l.startswith(b"#") or l.startswith(b"# Records: "))


def files_of(entry: str):
    path, _, source = entry.partition("=")
    if not path.endswith("/"):
        yield path, source
        return
    for folder, _, names in os.walk(source, followlinks=True):
        for name in names:
            file = os.path.join(folder, name)
            if os.path.isfile(file):
                yield path + os.path.relpath(file, source).replace(os.sep, "/"), file


def literal(data: bytes) -> str:
    # Three-digit octal escapes for what is not plain ASCII text, so that no
    # digit after an escape is read as part of it.
    lines, line = [], []
    for byte in data:
        c = chr(byte)
        if c in '"\\?' or not 0x20 <= byte < 0x7F:
            line.append("\\%03o" % byte)
        else:
            line.append(c)
        if len(line) >= 96:
            lines.append('"' + "".join(line) + '"')
            line = []
    if line:
        lines.append('"' + "".join(line) + '"')
    return "\n    ".join(lines) if lines else '""'


def main() -> int:
    output, arguments = sys.argv[1], sys.argv[2:]
    entries = {}
    for argument in arguments:
        for path, file in files_of(argument):
            with open(file, "rb") as f:
                entries[path] = without_comments(f.read())
    blob = bytearray()
    placed = {}
    rows = []
    # Sorted by their UTF-8 bytes, as std::string_view compares them.
    for path in sorted(entries, key=lambda p: p.encode("utf-8")):
        data = entries[path]
        if data not in placed:
            placed[data] = len(blob)
            blob += data
        rows.append(f"    {{{literal(path.encode('utf-8'))}, {placed[data]}, {len(data)}}},")
    text = f"""// Written by js/embedded_files.py from the files the build names; do not edit.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

#include "os/EmbeddedFiles.h"

namespace solvane::platform {{

namespace {{

// {len(rows)} files, {len(placed)} distinct, {len(blob)} bytes: one literal,
// longer than the 65,536 characters C++ promises, which clang takes.
#pragma clang diagnostic ignored "-Woverlength-strings"
constexpr char kBytes[] =
    {literal(bytes(blob))};

struct File {{
  std::string_view path;
  std::size_t offset, size;
}};

// Sorted by path.
constexpr File kFiles[] = {{
{chr(10).join(rows)}
}};

}}  // namespace

std::optional<std::string_view> embeddedFile(std::string_view path) noexcept {{
  const File* end = kFiles + sizeof kFiles / sizeof kFiles[0];
  const File* found =
      std::lower_bound(kFiles, end, path, [](const File& f, std::string_view p) {{ return f.path < p; }});
  if (found == end || found->path != path) return std::nullopt;
  return std::string_view(kBytes + found->offset, found->size);
}}

}}  // namespace solvane::platform
"""
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
