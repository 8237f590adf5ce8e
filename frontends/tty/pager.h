#pragma once
// Pictures shown a page at a time in a terminal: what the keys typed under a page ask
// for, the wait for them, and the round of pages with a key between. The decision is a
// pure function; the wait is the one part with a terminal and signals. The printout
// viewer pages through a printout's pages, filtresp-script --show through its views.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "frontends/tty/image_kind.h"

namespace frontends::tty {

enum class PageKey { none, next, quit, interrupt };

// q, Q and Escape end; Ctrl-C ends as an interrupt does; any other key shows the next
// page. none: nothing whole was typed yet (the start of a sequence).
PageKey page_key(const vpc::KeyBytes& keys);

// The terminal on in_fd in raw mode while a key is awaited, its modes back afterwards.
// SIGINT, SIGTERM, SIGHUP and SIGQUIT are held while it waits and end the wait, so the
// modes are always restored before the caller ends by that signal.
class KeyWait {
public:
    explicit KeyWait(int in_fd);
    ~KeyWait();
    KeyWait(const KeyWait&) = delete;
    KeyWait& operator=(const KeyWait&) = delete;

    bool ready() const noexcept { return ready_; }
    struct Result {
        PageKey key = PageKey::quit;
        int signal = 0;  // the signal that ended the wait, else 0
    };
    Result wait();

private:
    int in_fd_;
    bool ready_ = false;
    int signal_fd_ = -1;
    std::vector<unsigned char> saved_modes_;
    std::vector<unsigned char> saved_mask_;
};

// Each page on a cleared screen with its line below it, a key between pages, on
// standard input and output. picture(i): page i's bytes (from 0), ending where its line
// goes; line(i, last): the line under it, `last` for the one the round ends on, also
// after q. Returns 0 at the end or after q, the signal that ended it (the terminal's
// modes restored), or -1 when standard output cannot be written.
int show_paged(ImageKind kind, std::size_t pages, const std::function<std::string(std::size_t)>& picture,
               const std::function<std::string(std::size_t, bool)>& line);

// Ends the program by the signal that ended its wait, as an interrupted program ends.
int end_by(int signal);

}  // namespace frontends::tty
