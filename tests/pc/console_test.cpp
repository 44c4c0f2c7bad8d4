#include "pc/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/interrupt.h"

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

// Standard output and standard error sent to files of a test's choice for as long as it lives.
class Redirected {
 public:
  Redirected(int out_fd, int err_fd) : out_(dup(STDOUT_FILENO)), err_(dup(STDERR_FILENO)) {
    std::fflush(stdout);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
  }
  ~Redirected() {
    std::fflush(stdout);
    dup2(out_, STDOUT_FILENO);
    dup2(err_, STDERR_FILENO);
    close(out_);
    close(err_);
  }

 private:
  int out_;
  int err_;
};

std::string contents(int fd) {
  std::string text;
  char buffer[512];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// The programs' messages begin with a line break: a notice between them, on the same terminal or
// file, must not run on after "\nWriting 50 to location 29".
TEST(Notice, StartsOnAFreshLineWhereStandardOutputStandsMidLine) {
  char shared_name[] = "/tmp/qx-notice-XXXXXX";
  int shared = mkstemp(shared_name);
  ASSERT_GE(shared, 0);
  char apart_name[] = "/tmp/qx-notice-XXXXXX";
  int apart = mkstemp(apart_name);
  ASSERT_GE(apart, 0);
  {
    Redirected both(shared, shared);
    pc::TerminalConsole console;
    console.write("\nWriting 50 to location 29");
    pc::notice("lost the line");
    console.write("\nDone\n");
    pc::notice("again");
  }
  {
    Redirected separately(shared, apart);
    pc::TerminalConsole console;
    console.write("\nmid-line");
    pc::notice("in a file of its own");
  }
  EXPECT_EQ(contents(shared),
            "\nWriting 50 to location 29\npc_test: lost the line\n\nDone\npc_test: again\n"
            "\nmid-line");
  EXPECT_EQ(contents(apart), "pc_test: in a file of its own\n");
  close(shared);
  close(apart);
  unlink(shared_name);
  unlink(apart_name);
}

// A reader that has gone: what cannot be written is dropped, and the program is asked to stop (it
// then puts the QX back before it ends, as for a signal).
TEST(TerminalConsole, AReaderThatHasGoneAsksTheProgramToStop) {
  pc::clear_stop_requests();
  auto old_pipe_action = std::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  {
    Redirected out(ends[1], STDERR_FILENO);
    pc::TerminalConsole console;
    console.write("nobody reads this");
    console.write("nor this");
  }
  close(ends[1]);
  std::signal(SIGPIPE, old_pipe_action);
  try {
    pc::check_interrupt();
    ADD_FAILURE() << "no stop was asked for";
  } catch (const pc::Interrupted& stop) {
    EXPECT_EQ(stop.signal_number, SIGPIPE);
  }
  pc::clear_stop_requests();
}

}  // namespace
