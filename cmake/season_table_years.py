#!/usr/bin/env python3
"""Writes a copy of the season table (src/astro/SeasonTable.inc) that keeps
only the rows of the years FIRST through LAST, kSeasonTableFirstYear and
kSeasonTableYears set to them (src/astro/Seasons.cpp reads them so).

    season_table_years.py FIRST LAST SOURCE OUTPUT
"""

import re
import sys


def main() -> int:
    first, last = int(sys.argv[1]), int(sys.argv[2])
    source, output = sys.argv[3], sys.argv[4]
    with open(source, encoding="utf-8") as f:
        lines = f.read().splitlines()
    # The rows follow the table's own line (kSeasonLines' come before it).
    start = next(i for i, line in enumerate(lines) if "kSeasonTable[" in line) + 1
    header = lines[:start]
    rows = [line for line in lines[start:] if line.startswith("    {")]
    text = "\n".join(header)
    table_first = int(re.search(r"kSeasonTableFirstYear = (-?[0-9]+);", text)[1])
    years = int(re.search(r"kSeasonTableYears = ([0-9]+);", text)[1])
    if len(rows) != years or first > last or first < table_first or last >= table_first + years:
        print(f"{source}: years {first}-{last} not within its {years} rows", file=sys.stderr)
        return 1
    out = []
    for line in header:
        if line.startswith("inline constexpr int kSeasonTableFirstYear = "):
            out += [f"// Rows of the years {first} to {last} of the whole table only.",
                    f"inline constexpr int kSeasonTableFirstYear = {first};"]
        elif line.startswith("inline constexpr int kSeasonTableYears = "):
            out.append(f"inline constexpr int kSeasonTableYears = {last - first + 1};")
        else:
            out.append(line)
    out += rows[first - table_first:last - table_first + 1] + ["};"]
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
