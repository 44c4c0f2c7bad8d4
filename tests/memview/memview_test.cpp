// MEMVIEW on the test bench: the report it appends to the log, the screen, and the failures that
// must leave the log and the QX's error flags alone.
#include "memview/memview.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the QX holds at every named address for the fixtures report.txt and screen.txt.
std::vector<std::pair<int, int>> held() {
  std::ifstream file(MEMVIEW_TEST_DATA "/held.txt");
  std::vector<std::pair<int, int>> values;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int address, value;
    fields >> address >> value;
    values.emplace_back(address, value);
  }
  return values;
}

constexpr int FREAK_L = 12;
constexpr int FREAK_H = 13;

// Well after any dump has ended: the user's key must not land among the QX's replies.
constexpr auto key_delay = std::chrono::duration_cast<pc::Micros>(30s);

std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

class Memview : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(values.size(), 64u);
    char folder[] = "/tmp/memview-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    drive_c = folder;
    if (const char* old = getenv("QX_DRIVE_C")) old_drive_c = old;
    setenv("QX_DRIVE_C", folder, 1);
    hold_values();
  }

  void TearDown() override {
    old_drive_c ? setenv("QX_DRIVE_C", old_drive_c->c_str(), 1) : unsetenv("QX_DRIVE_C");
    fs::remove_all(drive_c);
  }

  void hold_values() {
    for (auto [address, value] : values) {
      bench.qx().poke(address, static_cast<uint8_t>(value), bench.now());
    }
  }

  // Runs MEMVIEW and presses a key for its closing prompt.
  int run(std::initializer_list<std::string_view> args = {"memview"}) {
    bench.at(bench.now() + key_delay, [this] { bench.user_types("x"); });
    return bench.run(memview_main, args);
  }

  fs::path log_file() const { return drive_c / "QXlog.txt"; }
  std::string log() const { return read_file(log_file()); }
  std::pair<int, int> error_flags() { return {bench.qx().peek(FREAK_L), bench.qx().peek(FREAK_H)}; }

  const std::vector<std::pair<int, int>> values = held();
  qxbench::Harness bench;
  fs::path drive_c;
  std::optional<std::string> old_drive_c;
};

TEST_F(Memview, AppendsTheDecodedReportAndClearsTheErrorFlags) {
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(log(), read_file(MEMVIEW_TEST_DATA "/report.txt"));
  EXPECT_EQ(error_flags(), std::make_pair(0, 0));
  EXPECT_TRUE(bench.output().ends_with("\nAppending file c:\\QXlog.txt\nPress any key to exit"))
      << bench.output();
}

TEST_F(Memview, EachRunAppendsOneReportAfterWhatTheLogHeld) {
  const std::string earlier = "an earlier line\r\n";
  std::ofstream(log_file(), std::ios::binary) << earlier;
  const std::string report = read_file(MEMVIEW_TEST_DATA "/report.txt");

  ASSERT_EQ(run(), 0);
  hold_values();
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(log(), earlier + report + report);
}

TEST_F(Memview, ShowsTheValuesInColumnsOfTwenty) {
  ASSERT_EQ(run(), 0);
  std::istringstream expected(read_file(MEMVIEW_TEST_DATA "/screen.txt"));
  std::string row;
  for (int n = 1; std::getline(expected, row); ++n) EXPECT_EQ(bench.screen_row(n), row) << n;
}

TEST_F(Memview, AReadThatFailsLeavesTheLogAndTheErrorFlagsAlone) {
  std::ofstream(log_file(), std::ios::binary) << "kept\r\n";
  bench.qx().set_silent(true);

  EXPECT_EQ(run(), 1);
  EXPECT_EQ(log(), "kept\r\n");
  EXPECT_EQ(error_flags(), std::make_pair(129, 6));
  EXPECT_TRUE(bench.output().ends_with("RAM   5 holds \nTimeout Error1\nPress any key to exit"))
      << bench.output();
  EXPECT_EQ(bench.output().find("Appending"), std::string::npos);
}

// The log is opened before the flags are cleared, so a log that cannot be opened costs nothing.
TEST_F(Memview, ALogThatCannotBeOpenedKeepsTheErrorFlags) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& drive_c);
  };
  const Case cases[] = {
      {"drive C missing", [](const fs::path& c) { fs::remove(c); }},
      {"a folder in the log's place",
       [](const fs::path& c) { fs::create_directory(c / "QXlog.txt"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(drive_c);
    fs::create_directory(drive_c);
    c.make(drive_c);
    hold_values();

    EXPECT_EQ(run(), 1);
    EXPECT_EQ(error_flags(), std::make_pair(129, 6));
    EXPECT_TRUE(bench.output().ends_with(
        "\nAppending file c:\\QXlog.txt\nFile error\nPress any key to exit"))
        << bench.output();
  }
}

TEST_F(Memview, ALogWriteThatFailsIsAFileError) {
  fs::create_symlink("/dev/full", log_file());

  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(
      bench.output().ends_with("\nAppending file c:\\QXlog.txt\nFile error\nPress any key to exit"))
      << bench.output();
}

TEST_F(Memview, VerboseShowsTheRevisionsAfterTheDumpWhateverItsOutcome) {
  const std::string revisions =
      "\nMEMVIEW program revision V1.22   QXIO program revision V1.22"
      "\nACK time limit is 60 mS\nPress any key to exit";
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "failed read" : "dump");
    hold_values();
    bench.qx().set_silent(silent);
    const size_t size_before = bench.output().size();
    EXPECT_EQ(run({"memview", "-v"}), silent ? 1 : 0);
    const std::string output = bench.output().substr(size_before);
    EXPECT_TRUE(output.ends_with((silent ? "\nTimeout Error1" : "c:\\QXlog.txt") + revisions))
        << output;
  }
}

}  // namespace
