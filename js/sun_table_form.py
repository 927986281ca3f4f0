#!/usr/bin/env python3
"""Writes the sun's table (a SunTable.inc, src/astro/SunTable.h) in the form
the WebAssembly module carries it: the same rows, coded as what the rows
before them do not foretell, which brotli packs to two fifths of the plain
table (for 1900-2100, 72 KB against 174 KB), and decoded into the table's array,
exactly, by the module's first call that may read it.

    sun_table_form.py SUNTABLE.inc OUTPUT.inc OUTPUT.cpp

OUTPUT.inc is SUNTABLE.inc with kSunTable an array the decoder fills;
OUTPUT.cpp holds the code and solvane::sun::table::decodeSunTable().

Each row holds the Chebyshev coefficients c_0 .. c_5 of two smooth series
over one segment, and each column is nearly a sum of sinusoids in the row's
number: the year, its harmonics, the month and the nutation's terms, as the
segments sample them. A column of c_2 .. c_5 is therefore foretold by a
linear predictor over the values before it (Makhoul, "Linear prediction: a
tutorial review", Proc. IEEE 63, 1975: the covariance method), its
coefficients fitted to the table by least squares and carried as integers
in units of 2^-24; the first rows of a column, before the predictor has its
values, by the straight line through the two rows before. c_1 is foretold
by the join with the row before (the series' slopes meet there: sum k^2 c_k
of the row before equals sum (-1)^(k+1) k^2 c_k of this one), what the join
leaves by a predictor of its own; c_0 by the values' join (sum c_k before,
sum (-1)^k c_k here). A prediction is the integer sum of products, plus
2^23, shifted right by 24 (floored), so that the decoder forms it exactly.
Each difference is taken modulo 2^32 as an int32, zigzag-coded, and written
as a little-endian base-128 varint, column after column.
"""

import re
import sys

ORDER = 6
# The predictor's length for each column of a series (c_1's for what the
# join leaves): longer ones foretell better, and the decoder spends a
# multiplication a row on each value.
PREDICTOR_ORDERS = {1: 8, 2: 16, 3: 16, 4: 16, 5: 16}
SHIFT = 24


def solve(matrix, vector):
    """The solution of matrix x = vector, by Gaussian elimination with
    partial pivoting; None when the matrix is singular."""
    n = len(vector)
    m = [matrix[i][:] + [vector[i]] for i in range(n)]
    for c in range(n):
        pivot = max(range(c, n), key=lambda r: abs(m[r][c]))
        if m[pivot][c] == 0:
            return None
        m[c], m[pivot] = m[pivot], m[c]
        for r in range(c + 1, n):
            f = m[r][c] / m[c][c]
            for k in range(c, n + 1):
                m[r][k] -= f * m[c][k]
    x = [0.0] * n
    for r in range(n - 1, -1, -1):
        x[r] = (m[r][n] - sum(m[r][k] * x[k] for k in range(r + 1, n))) / m[r][r]
    return x


def predictor(x, order):
    """The integer coefficients a_1 .. a_order (units of 2^-SHIFT) that best
    foretell x[i] from x[i-1] .. x[i-order] by least squares; fewer when the
    column is too short for them, none when it is shorter still."""
    order = min(order, len(x) // 8)
    while order > 0:
        n = len(x)
        # c[j][k] = sum over i of x[i-j] x[i-k], i from order to n-1.
        c = [[0.0] * (order + 1) for _ in range(order + 1)]
        for k in range(order + 1):
            c[0][k] = float(sum(x[i] * x[i - k] for i in range(order, n)))
        for j in range(1, order + 1):
            for k in range(j, order + 1):
                c[j][k] = c[j - 1][k - 1] + x[order - j] * x[order - k] - x[n - j] * x[n - k]
        a = solve([[c[min(j, k)][max(j, k)] for k in range(1, order + 1)] for j in range(1, order + 1)],
                  [c[0][j] for j in range(1, order + 1)])
        if a is not None and all(abs(v) < 64 for v in a):
            coefficients = [round(v * (1 << SHIFT)) for v in a]
            # The decoder's sums stay well within an int64.
            if sum(abs(v) for v in coefficients) * max(abs(v) for v in x) < 1 << 62:
                return coefficients
        order //= 2
    return []


def predicted(a, x, i):
    return (sum(a[j] * x[i - 1 - j] for j in range(len(a))) + (1 << (SHIFT - 1))) >> SHIFT


def coded(rows):
    """The coded bytes and the predictors, in the order the decoder reads
    them."""
    def wrap(value):
        value &= 0xFFFFFFFF
        return value - (1 << 32) if value >= 1 << 31 else value

    out = bytearray()
    predictors = []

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
            x = [row[base + k] for row in rows]
            a = predictor(x, PREDICTOR_ORDERS[k])
            predictors.append(a)
            for i in range(len(x)):
                if i >= len(a) and a:
                    guess = predicted(a, x, i)
                else:
                    guess = 2 * x[i - 1] - x[i - 2] if i > 1 else 0
                put(x[i] - guess)
        joins = []
        for i, row in enumerate(rows):
            guess = 0
            if i:
                guess = sum(k * k * rows[i - 1][base + k] for k in range(1, ORDER))
                guess -= sum((1 if k % 2 else -1) * k * k * row[base + k] for k in range(2, ORDER))
            joins.append(guess)
        # What the join leaves, from the second row on.
        left = [row[base + 1] - join for row, join in zip(rows, joins)]
        a = predictor(left[1:], PREDICTOR_ORDERS[1])
        predictors.append(a)
        for i in range(len(rows)):
            guess = joins[i] + (predicted(a, left, i) if a and i > len(a) else 0)
            put(rows[i][base + 1] - guess)
        for i, row in enumerate(rows):
            guess = 0
            if i:
                guess = sum(rows[i - 1][base + k] for k in range(ORDER))
                guess -= sum((-1 if k % 2 else 1) * row[base + k] for k in range(1, ORDER))
            put(row[base] - guess)
    return bytes(out), predictors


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


def integers(values):
    lines, line = [], ""
    for v in values:
        item = f"{v},"
        if len(line) + len(item) > 96:
            lines.append(line)
            line = ""
        line += item
    if line:
        lines.append(line)
    return "\n    ".join(lines) if lines else "0"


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
    data, predictors = coded(rows)
    calls, at, n = [], 0, 0
    for base in (0, ORDER):
        for k in range(2, ORDER):
            calls.append(f"  decodeColumn<{at}, {len(predictors[n])}>(at, {base + k}, x);")
            at += len(predictors[n])
            n += 1
        calls.append(f"  decodeSlope<{at}, {len(predictors[n])}>(at, {base}, x);")
        at += len(predictors[n])
        n += 1
        calls.append(f"  decodeValue(at, {base});")
    calls = "\n".join(calls)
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
constexpr int kShift = {SHIFT};
// The predictors' coefficients, one after another in the order the columns
// are decoded (c_2 .. c_5, then c_1's, of the first series, then the
// second's), in units of 2^-{SHIFT}.
constexpr std::int32_t kPredictors[] = {{
    {integers(v for a in predictors for v in a)}}};
// {len(rows)} rows of {2 * ORDER} coefficients, {len(data)} bytes coded.
#pragma clang diagnostic ignored "-Woverlength-strings"
constexpr unsigned char kCoded[] =
    {literal(data)};

// The prediction of x[0] from the kOrder values before it, by the
// predictor at kPredictors[kAt]: unrolled, its coefficients constants.
template <int kAt, int kOrder>
std::int64_t predicted(const std::int64_t* x) noexcept {{
  std::int64_t sum = 0;
#pragma clang loop unroll(full)
  for (int j = 0; j < kOrder; ++j) sum += std::int64_t{{kPredictors[kAt + j]}} * x[-1 - j];
  return (sum + (std::int64_t{{1}} << (kShift - 1))) >> kShift;
}}

// The next difference of kCoded at `at`, added to `guess` modulo 2^32.
std::int32_t next(std::size_t& at, std::int64_t guess) noexcept {{
  std::uint32_t v = 0;
  for (int shift = 0;; shift += 7) {{
    const unsigned char byte = kCoded[at++];
    v |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) break;
  }}
  const std::uint32_t difference = (v >> 1) ^ (0u - (v & 1u));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(guess) + difference);
}}

// One column of c_2 .. c_5, through `x`.
template <int kAt, int kOrder>
void decodeColumn(std::size_t& at, int column, std::int64_t* x) noexcept {{
  for (int i = 0; i < kRows; ++i) {{
    std::int64_t guess = 0;
    if constexpr (kOrder > 0) {{
      if (i >= kOrder) guess = predicted<kAt, kOrder>(x + i);
    }}
    if ((kOrder == 0 || i < kOrder) && i > 1) guess = 2 * x[i - 1] - x[i - 2];
    x[i] = kSunTable[i][column] = next(at, guess);
  }}
}}

// c_1 of the series at `base`, by the join and the predictor of what the
// join leaves (through `x`).
template <int kAt, int kOrder>
void decodeSlope(std::size_t& at, int base, std::int64_t* x) noexcept {{
  auto& rows = kSunTable;
  for (int i = 0; i < kRows; ++i) {{
    std::int64_t join = 0;
    for (int k = 1; i > 0 && k < kSunTableOrder; ++k) {{
      join += std::int64_t{{k * k}} * rows[i - 1][base + k];
      if (k >= 2) join -= (k % 2 ? 1 : -1) * std::int64_t{{k * k}} * rows[i][base + k];
    }}
    std::int64_t guess = join;
    if constexpr (kOrder > 0) {{
      if (i > kOrder) guess += predicted<kAt, kOrder>(x + i);
    }}
    rows[i][base + 1] = next(at, guess);
    x[i] = rows[i][base + 1] - join;
  }}
}}

// c_0 of the series at `base`, by the values' join.
void decodeValue(std::size_t& at, int base) noexcept {{
  auto& rows = kSunTable;
  for (int i = 0; i < kRows; ++i) {{
    std::int64_t guess = 0;
    for (int k = 0; i > 0 && k < kSunTableOrder; ++k) {{
      guess += rows[i - 1][base + k];
      if (k >= 1) guess -= (k % 2 ? -1 : 1) * std::int64_t{{rows[i][base + k]}};
    }}
    rows[i][base] = next(at, guess);
  }}
}}

}}  // namespace

void decodeSunTable() noexcept {{
  static bool decoded = false;
  if (decoded) return;
  decoded = true;
  std::size_t at = 0;
  // One column as it is decoded (c_1's: what the join leaves).
  static std::int64_t x[kRows];
{calls}
}}

}}  // namespace solvane::sun::table
""")
    return 0


if __name__ == "__main__":
    sys.exit(main())
