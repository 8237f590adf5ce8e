#pragma once
// The real terminal's state for one run: saved at the start, put back at every end
// (the normal return, exit, a terminating signal, a crash), exactly once.
#include <signal.h>

#include <array>
#include <exception>
#include <string>

namespace frontends::terminal {

class TerminalSession {  // one per run, owned by the terminal front end's main
public:
    // Saves the terminal's modes, enters raw mode and the alternate screen, and installs
    // the signal handlers. Throws std::runtime_error with one line for the user when the
    // terminal type is unknown or the modes cannot be read; nothing has changed then.
    TerminalSession(int input_fd, int output_fd, const std::string& terminal_type);
    ~TerminalSession();  // puts everything back, once
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Readable after a signal arrived, so a wait in poll() ends at once.
    int wake_fd() const noexcept;
    void drain_wakes() const noexcept;

    // SIGINT, SIGTERM or SIGHUP once one arrived, else 0.
    int terminating_signal() const noexcept;
    bool take_resize() const noexcept;  // the window changed size since the last call

    void release() noexcept;  // the terminal as it was found; later calls do nothing

    // Restores, then ends the process by the signal with its default action, so the exit
    // status tells the parent what happened.
    [[noreturn]] void end_by_signal(int signal_number) noexcept;

private:
    struct PreviousAction {
        int signal_number = 0;
        struct sigaction action {};
    };
    std::array<PreviousAction, 20> previous_actions_{};
    std::terminate_handler previous_terminate_ = nullptr;
};

}  // namespace frontends::terminal
