#pragma once
// SIGINT, SIGTERM, SIGHUP and SIGQUIT held for a run with no terminal of its own to put
// back (the scripted and batch runs): a signal that comes while files are being written
// cuts none of them short. Its waits (a printer, gnuplot) watch wake_fd() and give up at
// once; where the run ends it asks ending_signal() and, if one came, ends by it.
#include <csignal>
#include <string>

#include "host/bounded_wait.h"
#include "host/signal_end.h"

namespace frontends::common {

class SignalHold {
public:
    // Blocks the signals in the calling thread: construct it before any other thread
    // starts, so that every thread holds them too.
    SignalHold();
    // The signals as they were; one that came meanwhile is delivered then.
    ~SignalHold();
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

    // Readable while a held signal is pending.
    int wake_fd() const noexcept { return fd_; }
    // The first signal that came, 0 while none did. Takes in what is pending.
    int ending_signal() noexcept;
    // For the printer's waits: the wish to stop is a signal that came.
    host::Interruption interruption();

private:
    int fd_ = -1;
    int first_ = 0;
    sigset_t before_{};
};

// "SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT"; another as "signal N".
std::string signal_name(int signal_number);

}  // namespace frontends::common
