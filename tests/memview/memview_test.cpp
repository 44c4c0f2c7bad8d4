// MEMVIEW on the test bench: the report it appends to the log, the screen, and the failures that
// must leave the log and the QX's error flags alone.
#include "memview/memview.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

#include "pc/bios.h"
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

TEST_F(Memview, LogsTheEventsTheQxRecorded) {
  bench.qx().poke(FREAK_H, 0, bench.now());
  // A resend request from the computer, with nothing sent to it yet: the QX passes it on to the
  // keyboard.
  bench.qx().receive(0xFE, bench.now());
  ASSERT_EQ(run(), 0);
  EXPECT_NE(log().find("RAM 13 holds $28 (40) FREAK_H\r\n"
                       "   Resend request from computer\r\n"
                       "   Misc command sent to keyboard\r\n"),
            std::string::npos)
      << log();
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

// The report goes into the log whole or not at all, and the flags are cleared only after it has:
// a log that cannot be opened, written or closed costs neither the flags nor what the log held.
TEST_F(Memview, ALogThatFailsKeepsTheErrorFlagsAndIsCutBack) {
  struct Case {
    const char* what;
    int (*make)(const fs::path& drive_c);  // a descriptor held open for the run, or -1
    rlim_t size_limit;                     // what the log may grow to, in bytes
    const char* told;  // on standard error, after the program's name and the log's real path
  };
  const Case cases[] = {
      {"drive C missing",
       [](const fs::path& c) {
         fs::remove_all(c);
         return -1;
       },
       RLIM_INFINITY, "cannot open %: No such file or directory"},
      {"a folder in the log's place",
       [](const fs::path& c) {
         fs::create_directory(c / "QXlog.txt");
         return -1;
       },
       RLIM_INFINITY, "cannot open %: Is a directory"},
      // The log is a regular file or nothing: what else stands there is refused at once.
      {"a device",
       [](const fs::path& c) {
         fs::create_symlink("/dev/full", c / "QXlog.txt");
         return -1;
       },
       RLIM_INFINITY, "cannot open %: a character device, not a regular file"},
      {"a FIFO that nobody reads",
       [](const fs::path& c) {
         mkfifo((c / "QXlog.txt").c_str(), 0600);
         return -1;
       },
       RLIM_INFINITY, "cannot open %: a FIFO, not a regular file"},
      {"a FIFO that is read",
       [](const fs::path& c) {
         const auto fifo = c / "QXlog.txt";
         mkfifo(fifo.c_str(), 0600);
         return open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
       },
       RLIM_INFINITY, "cannot open %: a FIFO, not a regular file"},
      // The file reaches its limit in the middle of the report.
      {"a log that can grow no further",
       [](const fs::path& c) {
         std::ofstream(c / "QXlog.txt", std::ios::binary) << "kept\r\n";
         return -1;
       },
       2000, "cannot write %: File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(drive_c);
    fs::create_directory(drive_c);
    const int held_open = c.make(drive_c);
    const bool regular = fs::is_regular_file(fs::symlink_status(log_file()));
    const std::string before = regular ? log() : "";
    hold_values();

    rlimit unlimited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    rlimit limited = unlimited;
    limited.rlim_cur = c.size_limit;
    setrlimit(RLIMIT_FSIZE, &limited);
    testing::internal::CaptureStderr();
    const int code = run();
    const std::string told = testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &unlimited);
    if (held_open >= 0) close(held_open);

    EXPECT_EQ(code, 1);
    EXPECT_EQ(error_flags(), std::make_pair(129, 6));
    if (regular) {
      EXPECT_EQ(log(), before);
    }
    EXPECT_TRUE(bench.output().ends_with(
        "\nAppending file c:\\QXlog.txt\nFile error\nPress any key to exit"))
        << bench.output();
    std::string expected_told = c.told;
    expected_told.replace(expected_told.find('%'), 1, log_file().string());
    EXPECT_EQ(told, std::string(program_invocation_short_name) + ": " + expected_told + "\n");
  }
}

TEST_F(Memview, TheFlagsAreClearedOnlyOnceTheReportIsInTheLog) {
  std::uintmax_t logged_when_cleared = 0;
  bool cleared = false;
  bench.on_sent([&](uint8_t) {
    const auto& sent = bench.sent();
    if (cleared || sent.size() < 2 || sent[sent.size() - 2] != 0xAD || sent.back() != FREAK_L)
      return;
    cleared = true;
    logged_when_cleared = fs::file_size(log_file());
  });
  ASSERT_EQ(run(), 0);
  EXPECT_TRUE(cleared);
  EXPECT_EQ(logged_when_cleared, read_file(MEMVIEW_TEST_DATA "/report.txt").size());
  EXPECT_EQ(error_flags(), std::make_pair(0, 0));
}

// The report is written and closed without a word; the screen then tells the run as it always
// did: the clearing writes (with their traces under -vv) and "Appending file" after them, or, when
// the log failed, "Appending file" and "File error" with nothing cleared.
TEST_F(Memview, TheScreenTellsTheClearingBeforeTheAppendingAndNothingClearedOnAFailedLog) {
  const std::string cleared =
      "\nWriting 0 into RAM location 12...@#$@#$@#$@#$  Done"
      "\nWriting 0 into RAM location 13...@#$@#$@#$@#$  Done";
  const std::string after =
      "\nMEMVIEW program revision V1.22   QXIO program revision V1.22"
      "\nACK time limit is 60 mS\nPress any key to exit";
  const std::vector<uint8_t> clearing = {0xAD, 12, 0, 0, 0xAD, 13, 0, 0};
  const std::vector<uint8_t> last_read = {0xAC, 219};
  for (bool log_fails : {false, true}) {
    SCOPED_TRACE(log_fails ? "failed log" : "good run");
    if (log_fails) {
      fs::remove(log_file());
      fs::create_directory(log_file());
    }
    hold_values();
    const size_t output_before = bench.output().size();
    const size_t sent_before = bench.sent().size();
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"memview", "-vv"}), log_fails ? 1 : 0);
    testing::internal::GetCapturedStderr();
    const std::string output = bench.output().substr(output_before);
    const std::string tail =
        log_fails ? "holds 68\n\nAppending file c:\\QXlog.txt\nFile error" + after
                  : "holds 68\n" + cleared + "\nAppending file c:\\QXlog.txt" + after;
    EXPECT_TRUE(output.ends_with(tail)) << output;
    const std::vector<uint8_t> sent(bench.sent().begin() + sent_before, bench.sent().end());
    const std::vector<uint8_t>& ending = log_fails ? last_read : clearing;
    ASSERT_GE(sent.size(), ending.size());
    EXPECT_TRUE(std::equal(ending.begin(), ending.end(), sent.end() - ending.size()));
    EXPECT_EQ(error_flags(), log_fails ? std::make_pair(129, 6) : std::make_pair(0, 0));
  }
}

// Under -vv each read's trace is written before the cursor moves to the read's entry, so it stands
// where the entry before left the cursor: on the row below it, from column 1, where the next
// entry then covers its first 16 characters.
TEST_F(Memview, EachReadsTraceStandsWhereTheEntryBeforeLeftTheCursor) {
  ASSERT_EQ(run({"memview", "-vv"}), 0);
  EXPECT_EQ(bench.screen_row(1).substr(0, 20), "RAM   5 holds 1A    ");
  // The read of RAM 5 began on row 2 ("\nReading RAM location 5.."), and RAM 6 took its place.
  EXPECT_EQ(bench.screen_row(2).substr(0, 20), "RAM   6 holds 4Ftion");
  // The first read of each new column begins below the column before, on row 22; the last such is
  // RAM 215's, the top of column 4, whose address the trace gives as a signed byte.
  EXPECT_EQ(bench.screen_row(22), "Reading RAM location -41..:@#$@#$ ?! ?!:Data is 148");
}

// A report starts on a line of its own, also after a file whose last line has no end (a report
// torn by a crash, or text another program left).
TEST_F(Memview, AReportStartsOnALineOfItsOwn) {
  std::ofstream(log_file(), std::ios::binary) << "a torn li";
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(log(), "a torn li\r\n" + read_file(MEMVIEW_TEST_DATA "/report.txt"));
}

// A key typed before the run is gone before anything is sent: it could be taken for a reply digit.
TEST_F(Memview, AKeyWaitingWhenItStartsIsThrownAwayBeforeTheFirstByte) {
  bench.user_types("7");
  while (!bench.bios().has_key()) bench.pump();
  std::optional<bool> key_at_first_byte;
  bench.on_sent([&](uint8_t) {
    if (!key_at_first_byte) key_at_first_byte = bench.bios().has_key();
  });
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(key_at_first_byte, false);
}

// A dump that starts just before midnight takes its usual time: each pause and time limit keeps
// counting across it, and every value is read and logged.
TEST_F(Memview, ADumpAcrossMidnightReadsAndLogsEveryValue) {
  qxbench::Harness::Setup setup;
  setup.start = {23, 59, 59, 0};
  qxbench::Harness late(setup);
  for (auto [address, value] : values) late.qx().poke(address, static_cast<uint8_t>(value), 0us);
  late.at(key_delay, [&late] { late.user_types("x"); });
  ASSERT_EQ(late.run(memview_main, {"memview"}), 0);
  EXPECT_EQ(log(), read_file(MEMVIEW_TEST_DATA "/report.txt"));
  EXPECT_LT(late.now(), key_delay + 1s);
}

// Drive C may be a folder that other users can write to: a QXlog.txt there that is a link another
// user made is not followed, and the file it points to is left alone.
TEST_F(Memview, ALinkPlantedByAnotherUserIsNotFollowed) {
  constexpr uid_t kNobody = 65534;
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a link as another user";
  fs::permissions(drive_c, fs::perms::all);
  const fs::path target = drive_c / "target";
  std::ofstream(target, std::ios::binary) << "kept\r\n";
  fs::create_symlink(target, log_file());
  ASSERT_EQ(lchown(log_file().c_str(), kNobody, kNobody), 0);

  EXPECT_EQ(run(), 1);
  EXPECT_EQ(read_file(target), "kept\r\n");
  EXPECT_EQ(error_flags(), std::make_pair(129, 6));
  EXPECT_TRUE(bench.output().ends_with("\nFile error\nPress any key to exit")) << bench.output();

  // The same link made by the user is followed.
  ASSERT_EQ(lchown(log_file().c_str(), geteuid(), getegid()), 0);
  hold_values();
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(read_file(target), "kept\r\n" + read_file(MEMVIEW_TEST_DATA "/report.txt"));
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
