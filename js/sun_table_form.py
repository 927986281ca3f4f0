#!/usr/bin/env python3
"""Writes the sun's table (a SunTable.inc, src/astro/SunTable.h) in the form
the WebAssembly module carries it: the same rows, coded as what the rows
before them do not foretell, which brotli packs to about half the plain
table (95 KB for 1900-2100 against 174 KB), and decoded into the table's
array, exactly, by the module's first call that may read it.

    sun_table_form.py SUNTABLE.inc OUTPUT.inc OUTPUT.cpp

OUTPUT.inc is SUNTABLE.inc with kSunTable an array the decoder fills;
OUTPUT.cpp holds the code and solvane::sun::table::decodeSunTable().

Each row holds the Chebyshev coefficients c_0 .. c_5 of two smooth series
over one segment. Column by column, coefficients c_2 .. c_5 are coded by
their difference from the straight line through the two rows before; c_1 by
its difference from what the join with the row before gives (the series'
slopes meet there: sum k^2 c_k of the row before equals sum (-1)^(k+1) k^2
c_k of this one), and c_0 likewise by the values' join (sum c_k before,
sum (-1)^k c_k here). Each difference is taken modulo 2^32 as an int32,
zigzag-coded, and written as a little-endian base-128 varint.
"""

import re
import sys

ORDER = 6


def residuals(rows):
    def wrap(value):
        value &= 0xFFFFFFFF
        return value - (1 << 32) if value >= 1 << 31 else value

    out = bytearray()

    def put(difference):
        v = wrap(difference)
        v = ((v << 1) ^ (v >> 31)) & 0xFFFFFFFF
        while True:
            byte = v & 0x7F
            v >>= 7
            out.append(byte | 0x80 if v else byte)
            if not v:
                break

    for base in (0, ORDER):
        for k in range(2, ORDER):
            for i, row in enumerate(rows):
                guess = 2 * rows[i - 1][base + k] - rows[i - 2][base + k] if i > 1 else 0
                put(row[base + k] - guess)
        for i, row in enumerate(rows):
            guess = 0
            if i:
                guess = sum(k * k * rows[i - 1][base + k] for k in range(1, ORDER))
                guess -= sum((1 if k % 2 else -1) * k * k * row[base + k] for k in range(2, ORDER))
            put(row[base + 1] - guess)
        for i, row in enumerate(rows):
            guess = 0
            if i:
                guess = sum(rows[i - 1][base + k] for k in range(ORDER))
                guess -= sum((-1 if k % 2 else 1) * row[base + k] for k in range(1, ORDER))
            put(row[base] - guess)
    return bytes(out)


def literal(data):
    lines, line = [], []
    for byte in data:
        c = chr(byte)
        line.append("\\%03o" % byte if c in '"\\?' or not 0x20 <= byte < 0x7F else c)
        if len(line) >= 96:
            lines.append('"' + "".join(line) + '"')
            line = []
    if line:
        lines.append('"' + "".join(line) + '"')
    return "\n    ".join(lines)


def main() -> int:
    source, output_inc, output_cpp = sys.argv[1:4]
    with open(source, encoding="utf-8") as f:
        lines = f.read().splitlines()
    rows = [[int(v) for v in line.strip().strip("{},").split(",")]
            for line in lines if line.startswith("    {")]
    header = [line for line in lines if not line.startswith("    {") and line != "};"]
    if re.search(r"kSunTableOrder = (\d+);", "\n".join(header))[1] != str(ORDER):
        print(f"{source}: not a table of order {ORDER}", file=sys.stderr)
        return 1
    out = []
    for line in header:
        if line.startswith("inline constexpr std::int32_t kSunTable["):
            out += ["// Filled by decodeSunTable() (js/sun_table_form.py) before any use.",
                    line.replace("inline constexpr std::int32_t", "inline std::int32_t")
                        .replace(" = {", " = {};")]
        else:
            out.append(line)
    with open(output_inc, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    coded = residuals(rows)
    with open(output_cpp, "w", encoding="utf-8") as f:
        f.write(f"""// Written by js/sun_table_form.py from the sun's table; do not edit.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace solvane::sun::table {{

#include "astro/SunTable.inc"

void decodeSunTable() noexcept;

namespace {{

constexpr int kRows = {len(rows)};
// {len(rows)} rows of {2 * ORDER} coefficients, {len(coded)} bytes coded.
#pragma clang diagnostic ignored "-Woverlength-strings"
constexpr unsigned char kCoded[] =
    {literal(coded)};

}}  // namespace

void decodeSunTable() noexcept {{
  static bool decoded = false;
  if (decoded) return;
  decoded = true;
  std::size_t at = 0;
  // The next difference, added to `guess` modulo 2^32.
  const auto next = [&at](std::int64_t guess) {{
    std::uint32_t v = 0;
    for (int shift = 0;; shift += 7) {{
      const unsigned char byte = kCoded[at++];
      v |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
      if (!(byte & 0x80)) break;
    }}
    const std::uint32_t difference = (v >> 1) ^ (0u - (v & 1u));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(guess) + difference);
  }};
  auto& rows = kSunTable;
  for (const int base : {{0, kSunTableOrder}}) {{
    for (int k = 2; k < kSunTableOrder; ++k) {{
      for (int i = 0; i < kRows; ++i) {{
        const std::int64_t guess =
            i > 1 ? 2 * std::int64_t{{rows[i - 1][base + k]}} - rows[i - 2][base + k] : 0;
        rows[i][base + k] = next(guess);
      }}
    }}
    for (int i = 0; i < kRows; ++i) {{
      std::int64_t guess = 0;
      for (int k = 1; i > 0 && k < kSunTableOrder; ++k) {{
        guess += std::int64_t{{k * k}} * rows[i - 1][base + k];
        if (k >= 2) guess -= (k % 2 ? 1 : -1) * std::int64_t{{k * k}} * rows[i][base + k];
      }}
      rows[i][base + 1] = next(guess);
    }}
    for (int i = 0; i < kRows; ++i) {{
      std::int64_t guess = 0;
      for (int k = 0; i > 0 && k < kSunTableOrder; ++k) {{
        guess += rows[i - 1][base + k];
        if (k >= 1) guess -= (k % 2 ? -1 : 1) * std::int64_t{{rows[i][base + k]}};
      }}
      rows[i][base] = next(guess);
    }}
  }}
}}

}}  // namespace solvane::sun::table
""")
    return 0


if __name__ == "__main__":
    sys.exit(main())
