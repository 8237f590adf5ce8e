#include "frontends/tty/pager.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frontends/tty/key_decoder.h"
#include "host/clock.h"
#include "host/fd_io.h"
#include "host/signal_end.h"

namespace frontends::tty {

PageKey page_key(const vpc::KeyBytes& keys) {
    if (keys.empty()) return PageKey::none;
    // A 0 starts a function or cursor key: one key, the next page.
    if (keys.front() == 'q' || keys.front() == 'Q' || keys.front() == 27) return PageKey::quit;
    if (keys.front() == 3) return PageKey::interrupt;
    return PageKey::next;
}

KeyWait::KeyWait(int in_fd) : in_fd_(in_fd) {
    termios modes{};
    if (::tcgetattr(in_fd_, &modes) != 0) return;
    saved_modes_.assign(reinterpret_cast<unsigned char*>(&modes),
                        reinterpret_cast<unsigned char*>(&modes) + sizeof modes);
    const sigset_t held = host::ending_signals();
    sigset_t before;
    if (::sigprocmask(SIG_BLOCK, &held, &before) != 0) return;
    saved_mask_.assign(reinterpret_cast<unsigned char*>(&before),
                       reinterpret_cast<unsigned char*>(&before) + sizeof before);
    signal_fd_ = ::signalfd(-1, &held, SFD_CLOEXEC);
    // Keys one by one, unseen, Ctrl-C a byte: the page stays as it is drawn. Output keeps
    // its processing, so a newline still returns the carriage.
    termios raw = modes;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ready_ = signal_fd_ >= 0 && ::tcsetattr(in_fd_, TCSANOW, &raw) == 0;
}

KeyWait::~KeyWait() {
    if (saved_modes_.size() == sizeof(termios)) {
        termios modes{};
        std::memcpy(&modes, saved_modes_.data(), sizeof modes);
        ::tcsetattr(in_fd_, TCSANOW, &modes);
    }
    if (signal_fd_ >= 0) ::close(signal_fd_);
    // Signals that came meanwhile stay pending and are delivered as the mask goes back;
    // wait() reads the ones that ended it, which the caller raises itself.
    if (saved_mask_.size() == sizeof(sigset_t)) {
        sigset_t before;
        std::memcpy(&before, saved_mask_.data(), sizeof before);
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
    }
}

KeyWait::Result KeyWait::wait() {
    if (!ready_) return {};
    KeyDecoder decoder;
    std::int64_t last_ms = host::now_ms();
    for (;;) {
        pollfd fds[2] = {{in_fd_, POLLIN, 0}, {signal_fd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, decoder.wait_limit_ms());
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return {};
        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info{};
            if (::read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
                return {PageKey::interrupt, static_cast<int>(info.ssi_signo)};
        }
        char bytes[256];
        ssize_t got = 0;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            got = ::read(in_fd_, bytes, sizeof bytes);
            if (got < 0 && errno == EINTR) continue;
            // The terminal went away: nobody is left to page on.
            if (got <= 0) return {};
        }
        const std::int64_t now_ms = host::now_ms();
        const PageKey key = page_key(decoder.feed(std::string_view(bytes, static_cast<std::size_t>(got)),
                                                  static_cast<int>(now_ms - last_ms)));
        last_ms = now_ms;
        if (key == PageKey::interrupt) return {key, SIGINT};
        if (key != PageKey::none) return {key, 0};
    }
}

int show_paged(ImageKind kind, std::size_t pages, const std::function<std::string(std::size_t)>& picture,
               const std::function<std::string(std::size_t, bool)>& line) {
    for (std::size_t i = 0; i < pages; ++i) {
        // kitty keeps images through a cleared screen unless told to drop them.
        std::string out = kind == ImageKind::kitty ? "\x1b_Ga=d\x1b\\" : "";
        out += "\x1b[H\x1b[2J" + picture(i);
        const bool last = i + 1 == pages;
        out += line(i, last);
        if (last) out += "\n";
        if (!host::write_all(STDOUT_FILENO, out)) return -1;
        if (last) break;
        KeyWait::Result answer;
        {
            KeyWait keys(STDIN_FILENO);
            answer = keys.wait();
        }
        if (answer.key == PageKey::next) continue;
        const std::string end = "\r\x1b[K" + line(i, true) + "\n";
        if (!host::write_all(STDOUT_FILENO, end)) return -1;
        return answer.signal;
    }
    return 0;
}

int end_by(int signal) { host::end_by_signal(signal); }

}  // namespace frontends::tty
