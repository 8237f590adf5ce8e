#pragma once
// The virtual PC in the user's terminal: the display through ncurses (text, symbol art)
// or as sixel or kitty images, keys through the key decoder, the speaker as the bell.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "frontends/terminal/curses_screen.h"
#include "frontends/terminal/terminal_session.h"
#include "frontends/tty/image_kind.h"
#include "frontends/tty/key_decoder.h"
#include "pictures/images.h"
#include "platform/frontend.h"
#include "platform/settings.h"

namespace frontends::terminal {

class TerminalFrontend final : public vpc::Frontend {
public:
    // Starts the screen and asks the terminal what it can show (an answer is awaited
    // for answer_timeout_ms at most). Throws std::runtime_error when the screen cannot
    // start; the session then restores the terminal.
    TerminalFrontend(TerminalSession& session, int input_fd, int output_fd,
                     const vpc::Environment& environment, frontends::tty::ImageSetting image_setting);
    TerminalFrontend(const TerminalFrontend&) = delete;
    TerminalFrontend& operator=(const TerminalFrontend&) = delete;

    static constexpr int answer_timeout_ms = 500;

    frontends::tty::ImageKind image_kind() const noexcept { return image_kind_; }

    void present(const vpc::Display& display) override;
    bool read_keys(vpc::KeyBytes& keys, int timeout_ms) override;
    void tone(unsigned frequency_hz) override;
    void pause(unsigned milliseconds) override;
    void release(const vpc::RunEnd& end) noexcept override;
    [[noreturn]] void input_ended(const vpc::RunEnd& end) noexcept override;
    void printout(const vpc::PrintOutcome& outcome) noexcept override;

    // Asked while a printout waits on its printer, when the terminal's input or the
    // session's wake-up became readable: true once Ctrl-C, a terminating signal or the
    // terminal's end came. Other keys typed meanwhile are kept for the program.
    bool interrupted() noexcept;

private:
    enum class Until { key, deadline, answer };
    static constexpr std::int64_t no_deadline = INT64_MAX;
    bool collect(std::int64_t deadline_ms, Until until);
    void accept(const vpc::KeyBytes& keys);
    void resize();
    void show_graphics(bool fresh);
    vpc::PixelSize text_area() const noexcept;
    void show_note();

    TerminalSession& session_;
    int input_fd_;
    int output_fd_;
    CursesScreen screen_;
    frontends::tty::KeyDecoder decoder_;
    std::int64_t last_feed_ms_ = 0;
    vpc::KeyBytes held_;     // keys read while the program was not waiting for them
    int ending_signal_ = 0;  // set once no key will come: Ctrl-C, a signal, a hang-up

    frontends::tty::ImageKind image_kind_ = frontends::tty::ImageKind::symbols;
    pictures::SymbolSet symbol_set_ = pictures::SymbolSet::unicode_blocks;
    vpc::PixelSize cell_px_;  // one cell's pixels, zero while unknown

    const vpc::TextScreen* text_ = nullptr;
    const vpc::Framebuffer* framebuffer_ = nullptr;
    std::span<const vpc::GraphicsText> texts_;  // the machine's, like the framebuffer
    bool in_graphics_ = false;
    std::uint64_t shown_graphics_version_ = 0;
    struct Encoded {
        std::uint64_t graphics_version = 0;
        frontends::tty::PictureFit fit;
        std::string image;  // sixel or kitty, from the cursor's home
        pictures::SymbolPicture symbols;
    };
    Encoded encoded_;
    pictures::SymbolArt symbol_art_;
    unsigned tone_hz_ = 0;

    std::string note_;  // where the last printout went, below the PC's screen
};

}  // namespace frontends::terminal
