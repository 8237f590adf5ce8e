#pragma once
// The page's front end, inside the WebAssembly module: the display drawn on the page's
// canvas, keys taken from the page's queue, the speaker through Web Audio, each printer
// job handed to the page. The program's waits become waits that give the browser its
// turn (Asyncify), so the program runs as it is written. Talks to page.js only.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/filter.h"
#include "pictures/text_picture.h"
#include "platform/frontend.h"
#include "platform/printer_jobs.h"

namespace frontends::web {

// The printer port's destination: each job, whole, offered by the page as a download.
std::unique_ptr<vpc::PrinterDestination> page_printer();

class WebFrontend final : public vpc::Frontend {
public:
    WebFrontend();

    void present(const vpc::Display& display) override;
    bool read_keys(vpc::KeyBytes& keys, int timeout_ms) override;
    void tone(unsigned frequency_hz) override;
    void pause(unsigned milliseconds) override;
    // Nothing blinks once the program has ended: the last screen stays as it is.
    void release(const vpc::RunEnd& end) noexcept override;
    [[noreturn]] void input_ended(const vpc::RunEnd& end) noexcept override;

private:
    void draw() noexcept;
    bool redraw_blink(pictures::BlinkPhase phase) noexcept;
    void send(int x, int y, int width, int height) noexcept;
    pictures::Blinking blinking() const noexcept;
    std::int64_t elapsed_ms() const noexcept;

    // What the machine last presented; both point into the machine, which outlives us.
    const vpc::TextScreen* text_ = nullptr;
    const vpc::Framebuffer* graphics_ = nullptr;
    std::uint64_t text_version_ = 0;
    std::uint64_t graphics_version_ = 0;

    // What the canvas shows, as colour numbers and as the page's RGBA, and what it was
    // made from.
    vpc::Framebuffer next_;
    vpc::Framebuffer shown_;
    std::vector<std::uint32_t> rgba_;
    bool drawn_ = false;
    bool drawn_graphics_ = false;
    std::uint64_t drawn_version_ = 0;
    pictures::BlinkPhase drawn_phase_;
    bool ended_ = false;
    std::optional<vpc::TextScreen> last_text_;  // the text screen last presented: the form, at F10
    std::optional<analysis::Filter> plotted_;   // the plots' filter, until its analysis is sent
    double start_ms_ = 0;                       // the blink counts from the front end's start
};

}  // namespace frontends::web
