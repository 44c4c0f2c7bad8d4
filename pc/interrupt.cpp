#include "pc/interrupt.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>

namespace pc {

namespace {

volatile std::sig_atomic_t pending = 0;
volatile std::sig_atomic_t taken = 0;
void (*terminal_restorer)() = nullptr;

extern "C" void on_signal(int signal_number) {
  if (pending != 0 || taken != 0) {
    if (terminal_restorer != nullptr) terminal_restorer();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return;
  }
  pending = signal_number;
}

}  // namespace

void catch_interrupts(void (*restore_terminal)()) {
  terminal_restorer = restore_terminal;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

void check_interrupt() {
  if (pending == 0 || taken != 0) return;
  taken = pending;
  throw Interrupted{pending};
}

void die_of(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
  std::_Exit(128 + signal_number);
}

}  // namespace pc
