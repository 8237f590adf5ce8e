#pragma once
// The page's front end, inside the WebAssembly module: the display drawn on the page's
// canvas, keys taken from the page's queue, the speaker through Web Audio, each printer
// job handed to the page. The program's waits become waits that give the browser its
// turn (Asyncify), so the program runs as it is written. Talks to page.js only.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "frontends/script/key_script.h"
#include "platform/frontend.h"

namespace web {

class WebFrontend final : public vpc::Frontend {
public:
    // type_ahead: keys typed before the person's own, one a wait, as a link carries them.
    WebFrontend(std::vector<script::Key> type_ahead, std::string printer_path);

    void present(const vpc::Display& display) override;
    bool read_keys(std::deque<std::uint8_t>& keys, int timeout_ms) override;
    void tone(unsigned frequency_hz) override;
    void pause(unsigned milliseconds) override;
    void leave(int status) noexcept override;
    [[noreturn]] void input_ended() noexcept override;

    // The program returned; its last screen and any printout are out.
    void finish(const vpc::Display& display) noexcept;

private:
    void draw() noexcept;
    void offer_printout() noexcept;

    std::vector<script::Key> type_ahead_;
    std::size_t next_type_ahead_ = 0;
    std::string printer_path_;
    std::uintmax_t printer_bytes_offered_ = 0;

    // What the machine last presented; both point into the machine, which outlives us.
    const vpc::TextScreen* text_ = nullptr;
    const vpc::Framebuffer* graphics_ = nullptr;
    std::uint64_t text_version_ = 0;
    std::uint64_t graphics_version_ = 0;

    // What the canvas shows, as colour numbers and as the page's RGBA.
    vpc::Framebuffer next_;
    vpc::Framebuffer shown_;
    std::vector<std::uint32_t> rgba_;
    bool ended_ = false;
};

}  // namespace web
