#pragma once
// Ending the process by a signal that came, once the program has put right what it must
// (the terminal's modes, whole files): the shell then sees that signal, as it would have
// without the program's catching it.
#include <signal.h>

namespace host {

// The signals that end a program from outside and that a program holds or watches to
// end cleanly: SIGINT (Ctrl-C), SIGTERM, SIGHUP, SIGQUIT.
sigset_t ending_signals() noexcept;

// The signal's default action, unblocked; 128 + its number where that does not end the
// process.
[[noreturn]] void end_by_signal(int signal_number) noexcept;

}  // namespace host
