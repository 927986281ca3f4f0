// The sun's table in the form the npm package carries it (js/sun_table_form.py):
// decoded, it is the table it was written from, every coefficient of every
// row, so that the module's doubles are the native library's bit for bit.
// SOLVANE_SUN_TABLE_TEXT names the source table; the form's decoder and its
// kSunTable, which it fills, are compiled into this program.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace solvane::sun::table {
#include "astro/SunTable.inc"
void decodeSunTable() noexcept;
}  // namespace solvane::sun::table

namespace {

using solvane::sun::table::kSunTable;
using solvane::sun::table::kSunTableOrder;

// The rows of the table's source text, "    {c0,c1,...},".
std::vector<std::vector<std::int64_t>> sourceRows() {
  std::ifstream in(SOLVANE_SUN_TABLE_TEXT);
  std::vector<std::vector<std::int64_t>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("    {", 0) != 0) continue;
    std::istringstream fields(line.substr(5));
    std::vector<std::int64_t> row;
    std::int64_t value = 0;
    char separator = 0;
    while (fields >> value) {
      row.push_back(value);
      fields >> separator;
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(SunTableFormTest, DecodesToTheTableItWasWrittenFrom) {
  const auto rows = sourceRows();
  constexpr std::size_t kRows = sizeof kSunTable / sizeof kSunTable[0];
  ASSERT_EQ(rows.size(), kRows);
  solvane::sun::table::decodeSunTable();
  std::size_t differing = 0;
  for (std::size_t i = 0; i < kRows; ++i) {
    ASSERT_EQ(rows[i].size(), 2u * kSunTableOrder) << "row " << i;
    for (std::size_t k = 0; k < rows[i].size(); ++k) {
      if (kSunTable[i][k] != rows[i][k]) {
        if (++differing <= 10)
          ADD_FAILURE() << "row " << i << ", column " << k << ": " << kSunTable[i][k] << ", not "
                        << rows[i][k];
      }
    }
  }
  EXPECT_EQ(differing, 0u);
  // A second call leaves it as it is.
  solvane::sun::table::decodeSunTable();
  EXPECT_EQ(kSunTable[kRows - 1][2 * kSunTableOrder - 1], rows.back().back());
}

}  // namespace
