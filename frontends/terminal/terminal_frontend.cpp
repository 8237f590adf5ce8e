#include "frontends/terminal/terminal_frontend.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>

#include "frontends/tty/tty_io.h"
#include "pictures/images.h"

namespace frontends::terminal {

namespace {

// The text area's pixel size first, so that its answer is in before the
// device-attributes answer that every terminal gives and that ends the wait.
constexpr std::string_view questions = "\x1b[14t\x1b[c";

const std::string& terminal_type_of(const vpc::Environment& environment) {
    static const std::string none;
    const auto found = environment.find("TERM");
    return found == environment.end() ? none : found->second;
}

}  // namespace

TerminalFrontend::TerminalFrontend(TerminalSession& session, int input_fd, int output_fd,
                                   const vpc::Environment& environment,
                                   frontends::tty::ImageSetting image_setting)
    : session_(session),
      input_fd_(input_fd),
      output_fd_(output_fd),
      screen_(input_fd, output_fd, terminal_type_of(environment)),
      decoder_(screen_.key_strings()),
      last_feed_ms_(host::now_ms()) {
    // The answers are only needed to choose among images.
    if (image_setting == frontends::tty::ImageSetting::automatic ||
        image_setting == frontends::tty::ImageSetting::sixel ||
        image_setting == frontends::tty::ImageSetting::kitty) {
        host::write_all(output_fd_, questions);
        collect(host::now_ms() + answer_timeout_ms, Until::answer);
    }
    image_kind_ = frontends::tty::choose_image_kind(environment, image_setting, decoder_.device_attributes());
    symbol_set_ = frontends::tty::symbol_set_for(environment);

    const frontends::tty::WindowSize size = frontends::tty::window_size_of(output_fd_);
    const vpc::PixelSize area =
        size.text_area.width_px > 0 ? size.text_area : decoder_.text_area().value_or(vpc::PixelSize{});
    if (area.width_px > 0 && area.height_px > 0 && size.columns > 0 && size.rows > 0)
        cell_px_ = {area.width_px / size.columns, area.height_px / size.rows};
}

// Reads what the terminal sends until the deadline, or until a key or the answer to
// the questions is in. False once no key will ever come.
bool TerminalFrontend::collect(std::int64_t deadline_ms, Until until) {
    while (true) {
        if (ending_signal_ == 0) ending_signal_ = session_.terminating_signal();
        if (ending_signal_ != 0) return false;
        if (session_.take_resize()) resize();
        if (until == Until::key && !held_.empty()) return true;
        if (until == Until::answer && decoder_.device_attributes()) return true;

        // Asleep with no time limit unless a deadline or a half-read sequence is pending.
        std::int64_t now = host::now_ms();
        std::int64_t wait = deadline_ms == no_deadline ? -1 : std::max<std::int64_t>(deadline_ms - now, 0);
        if (const int limit = decoder_.wait_limit_ms(); limit >= 0) {
            const std::int64_t left = std::max<std::int64_t>(limit - (now - last_feed_ms_), 0);
            wait = wait < 0 ? left : std::min(left, wait);
        }
        pollfd fds[2] = {{input_fd_, POLLIN, 0}, {session_.wake_fd(), POLLIN, 0}};
        const int ready = poll(fds, 2, static_cast<int>(std::min<std::int64_t>(wait, 1 << 30)));
        if (ready < 0 && errno != EINTR) {
            ending_signal_ = SIGHUP;
            return false;
        }
        if (ready > 0 && (fds[1].revents & POLLIN) != 0) session_.drain_wakes();

        std::string bytes;
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            char buffer[4096];
            const ssize_t count = ::read(input_fd_, buffer, sizeof buffer);
            if (count > 0) {
                bytes.assign(buffer, static_cast<std::size_t>(count));
            } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
                ending_signal_ = SIGHUP;  // the terminal is gone
                return false;
            }
        }
        now = host::now_ms();
        const int pending_limit = decoder_.wait_limit_ms();
        if (!bytes.empty() || (pending_limit >= 0 && now - last_feed_ms_ >= pending_limit)) {
            accept(decoder_.feed(bytes, static_cast<int>(now - last_feed_ms_)));
            last_feed_ms_ = now;
        }
        if (ending_signal_ != 0) return false;
        if (until == Until::key && !held_.empty()) return true;
        if (now >= deadline_ms) return true;
    }
}

// Ctrl-C ends the program as an interrupt would in a cooked terminal, at once, keys
// typed before it included. Keys typed while the screen cannot be seen are dropped:
// nothing changes that the person cannot see.
void TerminalFrontend::accept(const vpc::KeyBytes& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // A 0 and its scan code are one key: Ctrl-@ is 0 and 3, not Ctrl-C.
        const std::size_t length = keys[i] == 0 && i + 1 < keys.size() ? 2 : 1;
        if (length == 1 && keys[i] == vpc::ctrl_c_key) {
            ending_signal_ = SIGINT;
            held_.clear();
            return;
        }
        if (in_graphics_ || screen_.text_visible())
            for (std::size_t k = i; k < i + length; ++k) held_.push_back(static_cast<std::uint8_t>(keys[k]));
        i += length - 1;
    }
}

bool TerminalFrontend::read_keys(vpc::KeyBytes& keys, int timeout_ms) {
    const std::int64_t deadline_ms =
        timeout_ms == until_something_happens ? no_deadline : host::now_ms() + std::max(timeout_ms, 0);
    const bool more = collect(deadline_ms, Until::key);
    if (!more) return false;
    keys.insert(keys.end(), held_.begin(), held_.end());
    held_.clear();
    return true;
}

// Nothing is drawn here, a resize included: the machine is in the middle of its flush.
bool TerminalFrontend::interrupted() noexcept {
    session_.drain_wakes();
    if (ending_signal_ == 0) ending_signal_ = session_.terminating_signal();
    while (ending_signal_ == 0) {
        pollfd in{input_fd_, POLLIN, 0};
        if (poll(&in, 1, 0) <= 0) break;
        char buffer[4096];
        const ssize_t count = ::read(input_fd_, buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (count <= 0) {
            ending_signal_ = SIGHUP;  // the terminal is gone
            break;
        }
        const std::int64_t now = host::now_ms();
        accept(decoder_.feed(std::string(buffer, static_cast<std::size_t>(count)),
                             static_cast<int>(now - last_feed_ms_)));
        last_feed_ms_ = now;
    }
    return ending_signal_ != 0;
}

// Keys typed during the pause are kept for the next read.
void TerminalFrontend::pause(unsigned milliseconds) {
    collect(host::now_ms() + milliseconds, Until::deadline);
}

// A terminal has one sound: the bell, once when a tone starts.
void TerminalFrontend::tone(unsigned frequency_hz) {
    if (frequency_hz > 0 && tone_hz_ == 0) screen_.bell();
    tone_hz_ = frequency_hz;
}

void TerminalFrontend::present(const vpc::Display& display) {
    text_ = &display.text;
    framebuffer_ = display.graphics;
    texts_ = display.graphics_texts;
    if (display.graphics != nullptr) {
        const bool fresh = !in_graphics_;
        in_graphics_ = true;
        const bool changed = display.graphics_version != shown_graphics_version_;
        shown_graphics_version_ = display.graphics_version;
        if (fresh || changed) show_graphics(fresh);
        show_note();
        return;
    }
    if (in_graphics_) {
        in_graphics_ = false;
        if (image_kind_ == frontends::tty::ImageKind::kitty)
            host::write_all(output_fd_, pictures::kitty_delete());
        screen_.invalidate();
    }
    screen_.show_text(display.text);
    show_note();
}

// Whole cells: xterm counts its inner border into the pixel size it reports, and an
// image sized to that would reach into the next row.
vpc::PixelSize TerminalFrontend::text_area() const noexcept {
    const frontends::tty::WindowSize size = frontends::tty::window_size_of(output_fd_);
    vpc::PixelSize cell = cell_px_;
    if (size.text_area.width_px > 0 && size.text_area.height_px > 0 && size.columns > 0 && size.rows > 0)
        cell = {size.text_area.width_px / size.columns, size.text_area.height_px / size.rows};
    return {cell.width_px * screen_.columns(), cell.height_px * screen_.rows()};
}

// fresh: the terminal shows something else; an image is laid on an empty screen. What
// the last showing made is kept: a resize that leaves the picture's place alone, or the
// same picture shown again, costs no encoding.
void TerminalFrontend::show_graphics(bool fresh) {
    const frontends::tty::PictureFit fit =
        fit_picture(image_kind_, screen_.columns(), screen_.rows(), text_area());
    if (fit != encoded_.fit || shown_graphics_version_ != encoded_.graphics_version) {
        encoded_ = {};
        encoded_.fit = fit;
        encoded_.graphics_version = shown_graphics_version_;
        const vpc::Framebuffer& source = *framebuffer_;
        const bool grows = fit.width_px >= source.width_px && fit.height_px >= source.height_px;
        switch (image_kind_) {
            case frontends::tty::ImageKind::symbols:
                encoded_.symbols =
                    pictures::symbol_art(symbol_art_, source, texts_, fit.columns, fit.rows, symbol_set_);
                break;
            case frontends::tty::ImageKind::sixel:
                encoded_.image = "\x1b[H" + pictures::sixel_image(source, fit.width_px, fit.height_px);
                break;
            case frontends::tty::ImageKind::kitty:
                // kitty enlarges by repeating pixels (its screenshots show one-pixel lines
                // whole and sharp), but shrinking it drops lines: that is done here.
                encoded_.image =
                    "\x1b[H" +
                    pictures::kitty_image(
                        grows ? source : pictures::scale_picture(source, fit.width_px, fit.height_px),
                        fit.columns, fit.rows);
                break;
        }
    }
    if (image_kind_ == frontends::tty::ImageKind::symbols) {
        screen_.show_symbols(encoded_.symbols);
        return;
    }
    if (fresh) screen_.show_blank();
    host::write_all(output_fd_, encoded_.image);
}

void TerminalFrontend::resize() {
    const frontends::tty::WindowSize size = frontends::tty::window_size_of(output_fd_);
    if (size.columns <= 0 || size.rows <= 0) return;
    screen_.set_size(size.columns, size.rows);
    if (size.text_area.width_px > 0 && size.text_area.height_px > 0)
        cell_px_ = {size.text_area.width_px / size.columns, size.text_area.height_px / size.rows};
    if (in_graphics_ && framebuffer_ != nullptr)
        show_graphics(true);
    else if (text_ != nullptr)
        screen_.show_text(*text_);
    show_note();
}

// The first row below the PC's screen, or below the picture: nothing the program drew
// is covered, and a terminal without such a row shows no note.
void TerminalFrontend::show_note() {
    if (note_.empty()) return;
    const int row =
        in_graphics_
            ? frontends::tty::fit_picture(image_kind_, screen_.columns(), screen_.rows(), text_area()).rows
            : (screen_.fits_text() ? vpc::text_rows : screen_.rows());
    screen_.show_note(row, note_);
}

void TerminalFrontend::printout(const vpc::PrintOutcome& outcome) noexcept {
    note_ = vpc::printout_note(outcome);
    show_note();
}

void TerminalFrontend::release(const vpc::RunEnd& end) noexcept {
    screen_.release();
    session_.release();
    vpc::report_run_end("filtresp", end);
}

void TerminalFrontend::input_ended(const vpc::RunEnd& end) noexcept {
    release(end);
    session_.end_by_signal(ending_signal_ != 0 ? ending_signal_ : SIGHUP);
}

}  // namespace frontends::terminal
