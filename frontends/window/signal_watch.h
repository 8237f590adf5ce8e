#pragma once
// SIGINT, SIGTERM, SIGHUP and SIGQUIT from outside end the program cleanly: the printer
// gets what it holds and the exit status names the signal. SDL's event wait cannot
// watch a descriptor, so the signals are blocked in every thread and one thread of
// ours takes them with sigwait and wakes the event wait with an event.
#include <atomic>
#include <functional>
#include <memory>

namespace frontends::window {

class SignalWatch {
public:
    // Blocks the signals in the calling thread, so construct it before any other thread
    // starts (SDL's own threads inherit the mask). on_signal runs on the watching thread.
    explicit SignalWatch(std::function<void()> on_signal);
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    int signal_number() const noexcept { return state_->signal_number.load(); }  // 0 until one came
    // Readable from the first signal on: a wait outside SDL's (a printout's) ends with it.
    int wake_fd() const noexcept { return state_->wake[0]; }

    // Ends the process by the signal with its default action.
    [[noreturn]] static void end_by(int signal_number) noexcept;

private:
    struct State {
        std::atomic<int> signal_number{0};
        std::function<void()> on_signal;
        int wake[2] = {-1, -1};  // never closed: the watching thread may outlive everything
    };
    std::shared_ptr<State> state_;
};

}  // namespace frontends::window
