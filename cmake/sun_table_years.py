#!/usr/bin/env python3
"""Writes a copy of the sun's table (src/astro/SunTable.inc) that keeps only
the 16-day segments the years FIRST through LAST need, with one segment beyond
each end as the whole table has. Its rows keep their segment numbers:
SOLVANE_SUN_TABLE_FIRST_ROW is the first row's, kSunTableSegments the end's
(src/astro/SunTable.h reads them so).

    sun_table_years.py FIRST LAST SOURCE OUTPUT
"""

import datetime
import re
import sys


def main() -> int:
    first, last = int(sys.argv[1]), int(sys.argv[2])
    source, output = sys.argv[3], sys.argv[4]
    with open(source, encoding="utf-8") as f:
        lines = f.read().splitlines()
    header = [line for line in lines if not line.startswith("    {") and line != "};"]
    rows = [line for line in lines if line.startswith("    {")]
    text = "\n".join(header)
    table_first = int(float(re.search(r"kSunTableFirstSecond = (-?[0-9.]+);", text)[1]))
    segment = int(float(re.search(r"kSunTableSegmentSeconds = ([0-9.]+);", text)[1]))
    segments = int(re.search(r"kSunTableSegments = ([0-9]+);", text)[1])
    if len(rows) != segments:
        print(f"{source}: {len(rows)} rows, not {segments}", file=sys.stderr)
        return 1

    def unix(year: int) -> int:
        return (datetime.date(year, 1, 1) - datetime.date(1970, 1, 1)).days * 86400

    # From the segment before the first second to the one after the end.
    first_row = (unix(first) - table_first) // segment - 1
    end_row = -(-(unix(last + 1) - table_first) // segment) + 1
    if first > last or first_row < 0 or end_row > segments:
        print(f"years {first}-{last}: not within the table's", file=sys.stderr)
        return 1
    count = end_row - first_row

    out = []
    for line in header:
        if line.startswith("inline constexpr int kSunTableSegments = "):
            out += [
                f"// Rows {first_row} to {end_row - 1} of the whole table only, for the years",
                f"// {first} to {last}: kSunTableSegments is the number after the last.",
                f"#define SOLVANE_SUN_TABLE_FIRST_ROW {first_row}",
                f"inline constexpr int kSunTableSegments = {end_row};",
            ]
        else:
            out.append(line.replace("kSunTable[kSunTableSegments]", f"kSunTable[{count}]"))
    out += rows[first_row:end_row] + ["};"]
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
