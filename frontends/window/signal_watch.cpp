#include "frontends/window/signal_watch.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "host/signal_end.h"

namespace frontends::window {

SignalWatch::SignalWatch(std::function<void()> on_signal) : state_(std::make_shared<State>()) {
    state_->on_signal = std::move(on_signal);
    if (pipe2(state_->wake, O_CLOEXEC | O_NONBLOCK) != 0) state_->wake[0] = state_->wake[1] = -1;
    const sigset_t set = host::ending_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // The thread shares the state, not the object, and is never joined: it may still be
    // waiting when the process ends.
    std::thread([state = state_, set] {
        for (;;) {
            int number = 0;
            if (sigwait(&set, &number) != 0) continue;
            int expected = 0;
            if (state->signal_number.compare_exchange_strong(expected, number)) {
                const char byte = 0;
                [[maybe_unused]] const ssize_t ignored = write(state->wake[1], &byte, 1);
                state->on_signal();
                continue;
            }
            // A second one: the program did not end on the first, so it ends now.
            end_by(number);
        }
    }).detach();
}

void SignalWatch::end_by(int signal_number) noexcept { host::end_by_signal(signal_number); }

}  // namespace frontends::window
