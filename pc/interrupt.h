// Requests to stop a running program: SIGINT, SIGQUIT, SIGTERM, SIGHUP and every other signal that
// would end it and can be caught (SIGUSR1, SIGALRM, SIGXCPU, the real-time signals, ...), and
// output that can no longer be written (a reader gone, a terminal closed).
//
// A stop takes effect only between whole commands to the QX: the bytes of a command are held
// together (begin_command/end_command), so the QX never takes the next program's bytes as the
// rest of a command this one left unfinished. At the next poll outside a command the machine
// throws Interrupted, and run_program puts the device and the terminal back before the process
// ends by the signal. While that restore runs, a repeated SIGTERM or SIGHUP waits for it; a second
// Ctrl-C (or Ctrl-\) stops the restore too, between its commands, and a third ends the process at
// once. A signal that was ignored when the program started stays ignored (nohup).
#pragma once

namespace pc {

struct Interrupted {
  int signal_number;
};

// Installs the handlers. `restore_terminal` is called from the handler when the process ends at
// once; `at_once_note` is written to standard error then (may be empty).
void catch_interrupts(void (*restore_terminal)(), const char* at_once_note);
// Forgets every request: a fresh start, as for each program run in-process.
void clear_stop_requests();
// What the handlers do with a signal; also called for a stop that is no signal, output that has
// gone (SIGPIPE and SIGHUP stand for it then), and by tests.
void request_stop(int signal_number);
// Readable once a stop has been asked for, until take_stop_wakeups: a wait with no deadline watches
// it, so a signal that comes just before the wait still ends it. -1 before catch_interrupts.
int stop_wakeup_fd();
void take_stop_wakeups();
// True when `signal_number` was ignored when catch_interrupts ran.
bool ignored_at_start(int signal_number);

// The bytes of one command go out between these two; they nest.
void begin_command();
void end_command();
// Throws Interrupted when a stop has been asked for and no command is under way.
void check_interrupt();
// The restore begins: from now on only a second Ctrl-C or Ctrl-\ stops it.
void begin_restore();

// Ends the process by the signal that interrupted it, as if it had not been caught.
[[noreturn]] void die_of(int signal_number);

}  // namespace pc
