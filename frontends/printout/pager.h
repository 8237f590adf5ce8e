#pragma once
// A printout shown a page at a time in a terminal: the line under each page, what the
// keys typed there ask for, and the wait for them. The decisions are pure functions; the
// wait is the one part with a terminal and signals.
#include <cstddef>
#include <string>
#include <vector>

#include "frontends/tty/image_kind.h"

namespace frontends::printout {

enum class PageKey { none, next, quit, interrupt };

// q, Q and Escape end; Ctrl-C ends as an interrupt does; any other key shows the next
// page. none: nothing whole was typed yet (the start of a sequence).
PageKey page_key(const vpc::KeyBytes& keys);

// The line under page `page` (from 1) of `pages`: which page it is, and while more
// follow, the keys. `last` is the line the viewer ends on, also after q: in symbol art it
// says where a sharp page is to be had.
std::string page_line(std::size_t page, std::size_t pages, int dpi, frontends::tty::ImageKind kind,
                      bool last);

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

}  // namespace frontends::printout
