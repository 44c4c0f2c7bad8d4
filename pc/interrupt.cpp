#include "pc/interrupt.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace pc {

namespace {

// Every signal whose default ends the process and that can be caught, but those that tell of a
// fault of the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT), which
// must end it where it stands, and SIGPIPE, which shows as EPIPE on the next write instead. Each
// of these stops the program as SIGTERM does: the QX is put back before it ends.
constexpr int kStopSignals[] = {SIGINT,    SIGQUIT, SIGTERM, SIGHUP,  SIGUSR1, SIGUSR2, SIGALRM,
                                SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGPWR,  SIGSTKFLT};

volatile std::sig_atomic_t requested = 0;  // the signal of the first request
volatile std::sig_atomic_t cut_short = 0;  // a second Ctrl-C or Ctrl-\ after it
volatile std::sig_atomic_t restoring = 0;
bool taken = false;  // the first request has been thrown
int held = 0;        // depth of whole commands under way
bool ignored[NSIG] = {};
int wakeup[2] = {-1, -1};  // a byte at each request
void (*terminal_restorer)() = nullptr;
const char* note = "";

bool from_the_keyboard(int signal_number) {
  return signal_number == SIGINT || signal_number == SIGQUIT;
}

extern "C" void on_signal(int signal_number) {
  int saved_errno = errno;
  request_stop(signal_number);
  errno = saved_errno;
}

}  // namespace

void request_stop(int signal_number) {
  // Full means a wake-up is there already.
  if (wakeup[1] >= 0) (void)!write(wakeup[1], "", 1);
  if (requested == 0) {
    requested = signal_number;
    return;
  }
  // A repeated SIGTERM or SIGHUP (a closed terminal sends more than one) waits for the restore.
  if (!from_the_keyboard(signal_number)) return;
  if (cut_short == 0) {
    cut_short = signal_number;
    return;
  }
  if (terminal_restorer != nullptr) terminal_restorer();
  (void)!write(STDERR_FILENO, note, std::strlen(note));
  die_of(signal_number);
}

void catch_interrupts(void (*restore_terminal)(), const char* at_once_note) {
  clear_stop_requests();
  if (wakeup[0] < 0 && pipe2(wakeup, O_NONBLOCK | O_CLOEXEC) != 0) wakeup[0] = wakeup[1] = -1;
  terminal_restorer = restore_terminal;
  note = at_once_note;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  const auto take = [&action](int signal_number) {
    struct sigaction found {};
    sigaction(signal_number, nullptr, &found);
    ignored[signal_number] = found.sa_handler == SIG_IGN;
    if (!ignored[signal_number]) sigaction(signal_number, &action, nullptr);
  };
  for (int signal_number : kStopSignals) take(signal_number);
  // The real-time signals end a process too; their numbers are known only when it runs.
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    take(signal_number);
  // A reader that has gone shows as EPIPE on the next write (see the console), not as a death
  // before the device is put back.
  struct sigaction found {};
  sigaction(SIGPIPE, nullptr, &found);
  ignored[SIGPIPE] = found.sa_handler == SIG_IGN;
  std::signal(SIGPIPE, SIG_IGN);
}

void clear_stop_requests() {
  requested = 0;
  cut_short = 0;
  restoring = 0;
  taken = false;
  held = 0;
}

int stop_wakeup_fd() { return wakeup[0]; }

void take_stop_wakeups() {
  char bytes[64];
  while (wakeup[0] >= 0 && read(wakeup[0], bytes, sizeof bytes) > 0) {
  }
}

bool ignored_at_start(int signal_number) { return ignored[signal_number]; }

void begin_command() {
  if (held == 0) check_interrupt();
  ++held;
}

void end_command() {
  if (held > 0) --held;
}

void check_interrupt() {
  if (held > 0) return;
  if (restoring != 0) {
    if (cut_short != 0) throw Interrupted{cut_short};
    return;
  }
  if (requested != 0 && !taken) {
    taken = true;
    throw Interrupted{requested};
  }
}

void begin_restore() { restoring = 1; }

void die_of(int signal_number) {
  // The program has ended cleanly: a Ctrl-\ leaves no core behind.
  if (signal_number == SIGQUIT) {
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }
  if (!ignored[signal_number]) {
    std::signal(signal_number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal_number);
  }
  std::_Exit(128 + signal_number);
}

}  // namespace pc
