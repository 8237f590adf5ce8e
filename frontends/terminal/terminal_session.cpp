#include "frontends/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "frontends/terminal/padding.h"
#include "frontends/tty/tty_io.h"

// Last: term.h defines every terminfo capability's name as a macro.
#include <curses.h>
#include <term.h>

namespace frontends::terminal {

namespace {

// What the signal handlers need, where they can reach it: a handler gets no argument
// but the signal number. Filled before any handler is installed, read-only afterwards
// except for the flags.
struct SavedTerminal {
    int output_fd = -1;
    termios modes{};
    char restore_bytes[512] = {};
    std::size_t restore_length = 0;
    std::atomic<bool> restored{true};
    int wake_read = -1;
    int wake_write = -1;
    volatile sig_atomic_t terminating_signal = 0;
    volatile sig_atomic_t resized = 0;
};

SavedTerminal saved;

static_assert(std::atomic<bool>::is_always_lock_free, "the restore flag is used in signal handlers");

// A terminal that stopped reading (a stopped tmux server, a frozen ssh link) must not
// keep an ending program alive: its reset gets this long, then the modes are put back
// without it.
constexpr int restore_deadline_ms = 250;

// Without blocking, until the deadline. The descriptor is shared with the shell, so it
// gets its flags back.
void write_bounded(int fd, std::string_view bytes) noexcept {
    const int flags = fcntl(fd, F_GETFL);
    const bool switched =
        flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
    const std::int64_t deadline_ms = host::now_ms() + restore_deadline_ms;
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break;
        const std::int64_t left_ms = deadline_ms - host::now_ms();
        if (left_ms <= 0) break;
        pollfd ready{fd, POLLOUT, 0};
        poll(&ready, 1, static_cast<int>(left_ms));
    }
    if (switched) fcntl(fd, F_SETFL, flags);
}

// Only write, poll, fcntl, tcsetattr and sigprocmask: this runs in signal handlers too.
// Signals wait meanwhile, from before the terminal counts as restored: one more kill
// -QUIT, or a SIGINT after a SIGTERM, arriving once it counts would find nothing left to
// do and end the process with the terminal still raw.
void restore_saved() noexcept {
    const int saved_errno = errno;
    sigset_t all{};
    sigset_t previous{};
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    if (saved.restored.exchange(true)) {
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        errno = saved_errno;
        return;
    }
    write_bounded(saved.output_fd, std::string_view(saved.restore_bytes, saved.restore_length));
    while (tcsetattr(saved.output_fd, TCSANOW, &saved.modes) != 0 && errno == EINTR) {
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = saved_errno;
}

void wake() noexcept {
    const int saved_errno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(saved.wake_write, &byte, 1);
    errno = saved_errno;
}

[[noreturn]] void die_by(int signal_number) noexcept {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, nullptr);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

// The program may be busy rather than waiting for a key: the flag is seen at its next
// wait. A second signal means the person will not wait for that.
void on_terminating_signal(int signal_number) {
    if (saved.terminating_signal != 0) {
        restore_saved();
        die_by(signal_number);
    }
    saved.terminating_signal = signal_number;
    wake();
}

void on_resize(int) {
    saved.resized = 1;
    wake();
}

void on_crash(int signal_number) {
    restore_saved();
    die_by(signal_number);
}

void on_terminate() {
    restore_saved();
    std::abort();
}

constexpr int terminating_signals[] = {SIGINT, SIGTERM, SIGHUP};
// Every other signal whose default ends the process: a crash, or a kill -QUIT, -USR1 or
// -ALRM from outside, must not leave the shell a raw terminal on the alternate screen.
// Not SIGXFSZ: the machine ignores it, so that a file at the size limit fails its write
// as a full disk does.
constexpr int crash_signals[] = {SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,  SIGILL,  SIGQUIT,
                                 SIGTRAP, SIGSYS,  SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU};

std::string capability(const char* name) {
    char* const value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    return without_padding(value);
}

}  // namespace

TerminalSession::TerminalSession(int input_fd, int output_fd, const std::string& terminal_type) {
    assert(saved.output_fd < 0 && "one terminal session at a time");
    if (!isatty(input_fd) || !isatty(output_fd))
        throw std::runtime_error("standard input and output must be a terminal");
    if (terminal_type.empty()) throw std::runtime_error("TERM is not set: the terminal's type is needed");

    int error = 0;
    if (setupterm(terminal_type.c_str(), output_fd, &error) != OK)
        throw std::runtime_error("terminal type '" + terminal_type + "' is not in the terminfo database");
    // A full screen is drawn by moving the cursor; without that (dumb, an editor's shell
    // buffer) it would come out as one garbled line.
    if (capability("cup").empty()) {
        del_curterm(cur_term);
        throw std::runtime_error("terminal type '" + terminal_type + "' cannot place the cursor");
    }
    // CAN first: killed halfway through a sixel image, the terminal is still inside that
    // string and would swallow the rest of this reset; ST ends a kitty image's string.
    std::string bytes = "\x18\x1b\\";
    bytes += capability("sgr0");
    bytes += capability("cnorm");
    bytes += capability("Se");  // the terminal's own cursor shape
    bytes += "\x1b[?2004l";     // bracketed paste off
    bytes += capability("rmcup");
    const std::string enter = capability("smcup") + "\x1b[?2004h";
    del_curterm(cur_term);
    if (bytes.size() > sizeof saved.restore_bytes)
        throw std::runtime_error("terminal type '" + terminal_type + "' has overlong reset sequences");

    termios modes{};
    if (tcgetattr(output_fd, &modes) != 0)
        throw std::runtime_error(std::string("cannot read the terminal's modes: ") + std::strerror(errno));
    int wake_pipe[2];
    if (pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("cannot create a pipe: ") + std::strerror(errno));

    saved.output_fd = output_fd;
    saved.modes = modes;
    std::memcpy(saved.restore_bytes, bytes.data(), bytes.size());
    saved.restore_length = bytes.size();
    saved.wake_read = wake_pipe[0];
    saved.wake_write = wake_pipe[1];
    saved.terminating_signal = 0;
    saved.resized = 0;

    static_assert(std::size(terminating_signals) + std::size(crash_signals) + 3 <=
                  std::tuple_size_v<decltype(previous_actions_)>);
    std::size_t slot = 0;
    const auto install = [&](int signal_number, void (*handler)(int), int flags) {
        struct sigaction action {};
        action.sa_handler = handler;
        action.sa_flags = flags;
        sigemptyset(&action.sa_mask);
        previous_actions_[slot].signal_number = signal_number;
        sigaction(signal_number, &action, &previous_actions_[slot].action);
        ++slot;
    };
    // No SA_RESTART: the key wait's poll() returns at once with EINTR.
    for (const int signal_number : terminating_signals) install(signal_number, on_terminating_signal, 0);
    install(SIGWINCH, on_resize, 0);
    for (const int signal_number : crash_signals) install(signal_number, on_crash, SA_NODEFER | SA_RESETHAND);
    install(SIGPIPE, SIG_IGN, 0);
    // Ctrl-Z is an ordinary byte in raw mode; a stop sent from elsewhere would leave the
    // shell with a raw terminal.
    install(SIGTSTP, SIG_IGN, 0);
    previous_terminate_ = std::set_terminate(on_terminate);

    termios raw = modes;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    saved.restored = false;
    // TCSANOW keeps what was typed ahead.
    tcsetattr(output_fd, TCSANOW, &raw);
    host::write_all(output_fd, enter);
}

TerminalSession::~TerminalSession() {
    release();
    std::set_terminate(previous_terminate_);
    for (const PreviousAction& previous : previous_actions_)
        if (previous.signal_number != 0) sigaction(previous.signal_number, &previous.action, nullptr);
    close(saved.wake_read);
    close(saved.wake_write);
    saved.output_fd = -1;
    saved.wake_read = saved.wake_write = -1;
}

int TerminalSession::wake_fd() const noexcept { return saved.wake_read; }

void TerminalSession::drain_wakes() const noexcept {
    char bytes[64];
    while (::read(saved.wake_read, bytes, sizeof bytes) > 0) {
    }
}

int TerminalSession::terminating_signal() const noexcept { return saved.terminating_signal; }

bool TerminalSession::take_resize() const noexcept {
    if (saved.resized == 0) return false;
    saved.resized = 0;
    return true;
}

void TerminalSession::release() noexcept { restore_saved(); }

void TerminalSession::end_by_signal(int signal_number) noexcept {
    restore_saved();
    die_by(signal_number);
}

}  // namespace frontends::terminal
