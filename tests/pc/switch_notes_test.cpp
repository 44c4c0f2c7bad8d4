/*
 * Checks what pc::switch_notes tells the user about arguments that were ignored, cut short or
 * taken for something else. notes_for turns a list of words into an argv and passes it on with a
 * pc::About from program(), whose callback pair_roles says what an argument was taken as. The
 * whole list of notes is compared, so an extra, missing or reordered note fails. The tests after
 * the table change the About to cover a program without the callback, without switches, or with a
 * DOS file.
 */
#include "pc/switch_notes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace {

// A program in the manner of MEMPOKE: the first argument that is no switch is an address, the one
// after it its value, whatever it begins with; -w is a switch of its own.
const char* pair_roles(int /*argc*/, char* argv[], int index) {
  // Index 0 is the program's name. The scan relies on the null that ends argv. In "29 -v" the
  // address is index 1, so -v at index 2 is the value in spite of its dash.
  int address = 1;
  while (argv[address] != nullptr && argv[address][0] == '-') ++address;
  if (index == address) return "an address";
  if (index == address + 1) return "a value";
  return nullptr;
}

pc::About program(bool reads_switches = true) {
  pc::About about{.name = "prog",
                  .title = "PROG",
                  .revision = nullptr,
                  .library = "V2.00",
                  .synopsis = "",
                  .summary = "",
                  .details = "",
                  .exit_status = ""};
  about.reads_switches = reads_switches;
  about.own_switches = "w";
  about.taken_as = pair_roles;
  return about;
}

// The words are taken by value because argv points into them. The name must go in before the
// pointers are collected, since an insertion moves the strings; argc leaves out the closing null.
std::vector<std::string> notes_for(std::vector<std::string> words, const pc::About& about) {
  words.insert(words.begin(), about.name);
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return pc::switch_notes(static_cast<int>(words.size()), argv.data(), about);
}

struct Case {
  std::vector<std::string> words;
  std::vector<std::string> notes;
};

class SwitchNotes : public testing::TestWithParam<Case> {};

TEST_P(SwitchNotes, SayWhatWasRead) {
  EXPECT_EQ(notes_for(GetParam().words, program()), GetParam().notes);
}

// In "-a 5 29 40" the 5 is a lone digit after a bare -a and also the first argument that is no
// switch, so the note calls it an address. In "-a 29 40" no single digit follows, so the note is
// about the missing digit.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, SwitchNotes,
    testing::Values(
        Case{{"-v", "-VV", "-qQ", "-a5", "-w", "29", "40"}, {}},
        Case{{"--bogus", "29", "40"}, {"ignoring unknown switch --bogus"}},
        Case{{"-5", "29", "40"}, {"ignoring unknown switch -5"}},
        Case{{"-a", "5", "29", "40"},
             {"the ACK digit goes with the switch, as in -a5: 5 was taken as an address"}},
        Case{{"-A", "0", "29"},
             {"the ACK digit goes with the switch, as in -A0: 0 was taken as an "
              "address"}},
        Case{{"-a", "29", "40"},
             {"-a has no digit right after the a: the ACK wait is left as it was"}},
        Case{{"-ax"}, {"-ax has no digit right after the a: the ACK wait is left as it was"}},
        Case{{"-a10", "29", "40"}, {"-a10 was read as -a1 (the ACK wait is one digit)"}},
        Case{{"-qv", "29", "40"}, {"-qv was read as -q (one switch to an argument)"}},
        Case{{"-vvv"}, {"-vvv was read as -vv (one switch to an argument)"}},
        Case{{"-wq"}, {"-wq was read as -w (one switch to an argument)"}},
        Case{{"29", "-v"}, {"-v was taken as a value, and read as a switch too"}},
        Case{{"29", "-x"}, {"-x was taken as a value"}}),
    [](const auto& info) { return qxtest::words_name(info.param.words); });

// Without the callback no argument has a role, so the same 5 is reported as ignored.
TEST(SwitchNotes, ADigitAProgramDoesNotReadIsIgnored) {
  pc::About about = program();
  about.taken_as = nullptr;
  EXPECT_EQ(
      notes_for({"-a", "5"}, about),
      std::vector<std::string>{"the ACK digit goes with the switch, as in -a5: 5 is ignored"});
}

TEST(SwitchNotes, AProgramThatReadsNoSwitchesIgnoresEveryArgument) {
  EXPECT_EQ(notes_for({"-a5", "x"}, program(false)),
            (std::vector<std::string>{"ignoring -a5: prog reads no arguments",
                                      "ignoring x: prog reads no arguments"}));
}

// The drive's prefix gives way to the value of QX_DRIVE_C, so c:\QXlog.txt becomes
// /srv/drive-c/QXlog.txt. The note appears with -V and not with -q.
TEST(SwitchNotes, VerboseNamesTheFileOfTheDosPath) {
  pc::About about = program();
  about.dos_file = "c:\\QXlog.txt";
  setenv("QX_DRIVE_C", "/srv/drive-c", 1);
  EXPECT_EQ(notes_for({"-V", "29", "40"}, about),
            std::vector<std::string>{"c:\\QXlog.txt is /srv/drive-c/QXlog.txt"});
  EXPECT_EQ(notes_for({"-q", "29", "40"}, about), std::vector<std::string>{});
  unsetenv("QX_DRIVE_C");
}

}  // namespace
