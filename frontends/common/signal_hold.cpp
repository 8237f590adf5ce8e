/*
 * Blocks the ending signals and reads them through a descriptor instead, so they wait until asked
 * for; the destructor restores the earlier mask.
 */
#include "frontends/common/signal_hold.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace frontends::common {

SignalHold::SignalHold() {
    const sigset_t held = host::ending_signals();
    pthread_sigmask(SIG_BLOCK, &held, &before_);
    fd_ = signalfd(-1, &held, SFD_CLOEXEC | SFD_NONBLOCK);
}

SignalHold::~SignalHold() {
    if (fd_ >= 0) close(fd_);
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

// Reading takes the signal off the pending set, so restoring the mask will not deliver it again;
// first_ keeps its number for later calls.
int SignalHold::ending_signal() noexcept {
    if (first_ != 0 || fd_ < 0) return first_;
    signalfd_siginfo info{};
    if (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        first_ = static_cast<int>(info.ssi_signo);
    return first_;
}

host::Interruption SignalHold::interruption() {
    if (fd_ < 0) return {};
    // The callback captures this, so the hold must outlive the Interruption.
    return {{fd_}, [this] { return ending_signal() != 0; }};
}

std::string signal_name(int signal_number) {
    switch (signal_number) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        case SIGQUIT: return "SIGQUIT";
        default: return "signal " + std::to_string(signal_number);
    }
}

}  // namespace frontends::common
