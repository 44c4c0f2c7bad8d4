#include "pc/console.h"

#include <gtest/gtest.h>

namespace {

TEST(CapturedConsole, TextStandsWhereTheCursorIs) {
  pc::CapturedConsole console;
  console.write("RAM   5 holds 04\n");
  console.move_to(21, 1);
  console.write("RAM  99 holds FF\n");
  console.write("next");
  EXPECT_EQ(console.row(1), "RAM   5 holds 04    RAM  99 holds FF");
  EXPECT_EQ(console.row(2), "next");
  EXPECT_EQ(console.transcript(), "RAM   5 holds 04\nRAM  99 holds FF\nnext");
}

TEST(CapturedConsole, ClearEmptiesTheScreenAndHomesTheCursor) {
  pc::CapturedConsole console;
  console.write("old\nlines");
  console.clear();
  console.write("x");
  EXPECT_EQ(console.row(1), "x");
  EXPECT_EQ(console.row(2), "");
}

TEST(CapturedConsole, AFullRowWrapsAndTheBottomScrolls) {
  pc::CapturedConsole console;
  console.write(std::string(80, '-') + "w");
  EXPECT_EQ(console.row(2), "w");
  console.clear();
  for (int i = 1; i <= 25; ++i) console.write("\nline " + std::to_string(i));
  EXPECT_EQ(console.row(1), "line 1");
  EXPECT_EQ(console.row(25), "line 25");
}

}  // namespace
