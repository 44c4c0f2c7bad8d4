// The register map against the QX's register list in data/register_map.tsv.
#include "qxio/register_map.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Name, then bit 7 to bit 0.
using Row = std::array<std::string, 9>;

// Each line: address, then the quoted name and bit texts, tab-separated; "–" is an empty text.
std::map<int, Row> named_rows() {
  std::ifstream file(MEMVIEW_TEST_DATA "/register_map.tsv");
  std::map<int, Row> rows;
  std::string line;
  while (std::getline(file, line)) {
    // Blank lines and # lines carry no row.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string address;
    std::getline(fields, address, '\t');
    Row row;
    for (auto& cell : row) {
      std::getline(fields, cell, '\t');
      // Drops the quotes at both ends: a cell of 5 characters gives the 3 from index 1. A line
      // with fewer than nine cells would leave an empty string here, and substr(1) on that throws.
      cell = cell == "–" ? "" : cell.substr(1, cell.size() - 2);
    }
    // An address listed twice keeps only its last row, which would then show in the count of 68.
    rows[std::stoi(address)] = row;
  }
  return rows;
}

class RegisterMap : public testing::Test {
 protected:
  void SetUp() override { set_names(); }
  const std::map<int, Row> expected = named_rows();
};

TEST_F(RegisterMap, EveryCellHoldsTheListedTextOrAnEmptyOne) {
  ASSERT_EQ(expected.size(), 68u);
  for (int address = 0; address < 256; ++address) {
    const auto named = expected.find(address);
    for (int column = 0; column < 9; ++column) {
      // Has to stop the test on null, since the comparison below reads the text.
      ASSERT_NE(RAM[address][column], nullptr) << address << "," << column;
      // The file lists bit 7 first while RAM is indexed by bit number, hence the reversal: column
      // 7 is compared with cell 1 and column 0 with cell 8. An address the file doesn't list must
      // have nine empty texts.
      const std::string want = named == expected.end() ? ""
                               : column == name_column ? named->second[0]
                                                       : named->second[8 - column];
      EXPECT_EQ(RAM[address][column], want) << "address " << address << " column " << column;
    }
  }
}

// Counted over the part MEMVIEW reads (0 to 221) and the rows above it.
TEST_F(RegisterMap, HoldsItsBitNamesAndFlagTextsWhereMemviewReadsThem) {
  // low takes addresses up to and including 221, high the rest. Their rows, 64 and 4, add up to
  // the 68 listed.
  struct Counts {
    int rows = 0, bit_names = 0, flags = 0;
  } low, high;
  for (int address = 0; address < 256; ++address) {
    if (RAM[address][name_column][0] == '\0') continue;
    Counts& counts = address <= 221 ? low : high;
    ++counts.rows;
    for (int g = 0; g < 8; ++g) {
      const char* text = RAM[address][g];
      // A leading space marks a flag text, other text is a bit name, and an empty cell counts as
      // neither.
      if (text[0] == ' ') ++counts.flags;
      if (text[0] != ' ' && text[0] != '\0') ++counts.bit_names;
    }
  }
  EXPECT_EQ(low.rows, 64);
  EXPECT_EQ(low.bit_names, 51);
  EXPECT_EQ(low.flags, 15);
  EXPECT_EQ(high.rows, 4);
  EXPECT_EQ(high.bit_names, 20);
  EXPECT_EQ(high.flags, 0);
}

}  // namespace
