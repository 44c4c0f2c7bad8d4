#include "linktest/linktest.h"

#include <cstdint>

#include "ps2/ps2.h"
#include "qxio/qxio.h"

namespace {

constexpr uint8_t all_leds = ps2::kLedScroll | ps2::kLedNum | ps2::kLedCaps;
constexpr uint8_t no_leds = 0x00;

// What each result of ledtest tells the user.
constexpr const char* verdicts[][3] = {
    {"Your computer does not require an ACK from the keyboard.",
     "\nSupport Programs will work full speed on NT/2000/XP",
     "\nYou can use the -a0 switch in the command line"},
    {"Check to see if the porttalk driver is installed",
     "\nDid you run LINKTEST using full screen?", ""},
    {"Your computer does require an ACK from the keyboard.",
     "\nSupport programs will run slower using NT/2000/XP",
     "\nYou can try the -an switch ('n' is a number,1 to 9)"},
};

// A key pressed after the prompt: whatever was typed ahead is dropped first. An extended key
// gives 0 here; its second code goes with the next flush.
char fresh_key() {
  flush_keyboard();
  return static_cast<char>(getch());
}

bool is_yes(char in) { return in == 'y' || in == 'Y'; }

void set_leds(uint8_t leds) {
  whole_command command_and_leds;
  write_port(static_cast<char>(ps2::kSetLeds));
  write_port(static_cast<char>(leds));
}

}  // namespace

int16_t ledtest() {
  char in;

  con_printf("\n\nThis program checks to see if your computer");
  con_printf("\nrequires an ACK from the keyboard and to test");
  con_printf("\nthe porttalk driver.");
  con_printf("\nMake sure some of the keyboards leds are off.");
  con_printf("\nPress any key to continue.");
  fresh_key();

  // With the ACK wait as the library starts with it, the LED byte follows only after the
  // keyboard has acknowledged the command byte (or the limit has run out).
  set_leds(all_leds);
  con_printf("\n\nPress 'Y' if all the keyboard leds are on");
  con_printf("\nIf not, press any other key to continue");
  in = fresh_key();
  if (!is_yes(in)) return 1;

  // Without it, the LED byte goes out as soon as the controller takes it: a keyboard that must
  // answer the command byte first drops it, and its LEDs stay on.
  ack_time_limit = 0;
  set_leds(no_leds);
  con_printf("\n\nPress 'Y' if all the keyboard leds are off");
  con_printf("\nIf not, press any other key to continue");
  in = fresh_key();
  return is_yes(in) ? 0 : 2;
}

int linktest_main(int /*argc*/, char* /*argv*/[]) {
  int16_t error = ledtest();

  con_printf("\n\n");
  for (const char* line : verdicts[error]) con_printf("%s", line);
  con_printf("\n\nPress any key to end the test.");
  fresh_key();
  return 0;
}
