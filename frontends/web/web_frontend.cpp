#include "frontends/web/web_frontend.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

#include <emscripten.h>

#include "frontends/common/form_read_back.h"
#include "frontends/web/dom_keys.h"
#include "platform/palette.h"

// The page's side of each call is in page.js (a Run, handed to the module as Module.page).
// The bodies are JavaScript, which the C++ layout must leave alone.
// clang-format off

EM_JS(void, page_draw, (const void* rgba, int width, int height, int x, int y, int w, int h), {
    Module.page.draw(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height, x, y, w, h);
});

// The next key press the page queued, its fields each in a buffer of their own; the
// modifiers as bits: 1 Shift, 2 Ctrl, 4 Alt. 0 when none is queued.
EM_JS(int, page_take_key, (char* key, int key_size, char* code, int code_size, int* modifiers), {
    const event = Module.page.takeKey();
    if (!event) return 0;
    stringToUTF8(event.key, key, key_size);
    stringToUTF8(event.code, code, code_size);
    HEAP32[modifiers >> 2] = (event.shift ? 1 : 0) | (event.ctrl ? 2 : 0) | (event.alt ? 4 : 0);
    return 1;
});

// Resolves at the first key the page queues, or after timeout_ms (-1: no time limit).
EM_ASYNC_JS(void, page_wait_for_key, (int timeout_ms), {
    await new Promise(resolve => Module.page.waitForKey(timeout_ms, resolve));
});

EM_ASYNC_JS(void, page_sleep, (int milliseconds), {
    await new Promise(resolve => setTimeout(resolve, milliseconds));
});

EM_JS(void, page_tone, (int frequency_hz), { Module.page.tone(frequency_hz); });

EM_JS(void, page_printout, (const void* bytes, int length), {
    Module.page.printout(HEAPU8.slice(bytes, bytes + length));
});

// The filter the program read back at its F10, for the analysis panel: its coefficients
// as they are, doubles to the last bit.
EM_JS(void, page_analysis, (const double* numerator, int numerator_count, const double* denominator,
                            int denominator_count), {
    Module.page.analysis(HEAPF64.slice(numerator >> 3, (numerator >> 3) + numerator_count),
                         HEAPF64.slice(denominator >> 3, (denominator >> 3) + denominator_count));
});
// clang-format on

namespace frontends::web {
namespace {

double now_ms() { return emscripten_get_now(); }

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The smallest rectangle holding every pixel that differs: a blinking cursor changes
// 18 of the 288000, and only those should travel to the canvas.
Rect changed_rect(const vpc::Framebuffer& before, const vpc::Framebuffer& after) {
    if (before.width_px != after.width_px || before.height_px != after.height_px)
        return {0, 0, after.width_px, after.height_px};
    int left = after.width_px, right = -1, top = after.height_px, bottom = -1;
    for (int y = 0; y < after.height_px; ++y) {
        const std::uint8_t* a = &before.pixels[static_cast<std::size_t>(y) * after.width_px];
        const std::uint8_t* b = &after.pixels[static_cast<std::size_t>(y) * after.width_px];
        if (std::equal(a, a + after.width_px, b)) continue;
        top = std::min(top, y);
        bottom = y;
        for (int x = 0; x < after.width_px; ++x) {
            if (a[x] == b[x]) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    if (bottom < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

std::uint32_t rgba_of(std::uint8_t colour) {
    const vpc::Rgb& c = vpc::palette[colour & 0x0F];
    // Little-endian memory order R, G, B, A, as ImageData reads it.
    return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
           static_cast<std::uint32_t>(c.b) << 16 | 0xFF000000u;
}

std::vector<std::uint8_t> next_page_key() {
    // A key's name is at most a few words ("ArrowDown", "Unidentified", one character).
    char key_name[80];
    char code[80];
    int modifiers = 0;
    if (page_take_key(key_name, sizeof key_name, code, sizeof code, &modifiers) == 0) return {};
    DomKey key;
    key.key = key_name;
    key.code = code;
    key.shift = (modifiers & 1) != 0;
    key.ctrl = (modifiers & 2) != 0;
    key.alt = (modifiers & 4) != 0;
    return pc_key_bytes(key);
}

}  // namespace

// The job is offered as it is; the page then shows it as the pages a LaserJet would print
// from it, with the printout renderer's module of its own.
class PagePrinter final : public vpc::PrinterDestination {
public:
    vpc::Delivery deliver(std::string_view job) noexcept override {
        page_printout(job.data(), static_cast<int>(job.size()));
        return {true, {}};
    }
    std::string where() const override { return "the page's downloads"; }
};

std::unique_ptr<vpc::PrinterDestination> page_printer() { return std::make_unique<PagePrinter>(); }

WebFrontend::WebFrontend() : start_ms_(now_ms()) {}

void WebFrontend::present(const vpc::Display& display) {
    const bool plots_start = display.graphics != nullptr && graphics_ == nullptr;
    text_ = &display.text;
    graphics_ = display.graphics;
    text_version_ = display.text_version;
    graphics_version_ = display.graphics_version;
    draw();
    // The plots are up: the last text screen shown is the form their F10 left, typed or
    // typed ahead, and its fields are the filter they show. Analysed at the next wait,
    // once the browser has shown the plot.
    if (graphics_ == nullptr) last_text_ = display.text;
    if (plots_start && last_text_) plotted_ = common::filter_of(common::read_back(*last_text_));
}

// Called on every present and every wait, so the blink keeps time while the program
// waits for a key. Work is in proportion to what changed: nothing for the same picture,
// a few cells for a blink, a rectangle of pixels for the rest.
void WebFrontend::draw() noexcept {
    if (text_ == nullptr) return;
    const bool graphics = graphics_ != nullptr;
    const std::uint64_t version = graphics ? graphics_version_ : text_version_;
    const pictures::BlinkPhase phase =
        ended_ || graphics ? pictures::BlinkPhase{} : pictures::blink_phase_at(elapsed_ms());
    const bool same_screen = drawn_ && graphics == drawn_graphics_ && version == drawn_version_;
    if (same_screen && phase == drawn_phase_) return;
    if (same_screen && redraw_blink(phase)) return;

    if (graphics)
        next_ = *graphics_;
    else
        next_ = pictures::monitor_text_picture(*text_, phase);
    const Rect rect = changed_rect(shown_, next_);
    std::swap(shown_, next_);
    drawn_ = true;
    drawn_graphics_ = graphics;
    drawn_version_ = version;
    drawn_phase_ = phase;
    send(rect.x, rect.y, rect.width, rect.height);
}

// The same text screen in another blink phase: only the cursor's cell and the blinking
// characters' cells change.
bool WebFrontend::redraw_blink(pictures::BlinkPhase phase) noexcept {
    if (drawn_graphics_) return false;
    int left = vpc::text_columns + 1, right = 0, top = vpc::text_rows + 1, bottom = 0;
    for (int row = 1; row <= vpc::text_rows; ++row) {
        for (int column = 1; column <= vpc::text_columns; ++column) {
            const bool cursor = column == text_->cursor_column && row == text_->cursor_row;
            if (!cursor && (text_->at(column, row).attr & 0x80) == 0) continue;
            pictures::draw_monitor_cell(shown_, *text_, column, row, phase);
            left = std::min(left, column);
            right = std::max(right, column);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    }
    drawn_phase_ = phase;
    if (right == 0) return true;
    send((left - 1) * pictures::monitor_cell_width_px, (top - 1) * pictures::monitor_cell_height_px,
         (right - left + 1) * pictures::monitor_cell_width_px,
         (bottom - top + 1) * pictures::monitor_cell_height_px);
    return true;
}

void WebFrontend::send(int x, int y, int width, int height) noexcept {
    if (width == 0) return;
    rgba_.resize(shown_.pixels.size());
    for (int row_y = y; row_y < y + height; ++row_y) {
        const std::size_t row = static_cast<std::size_t>(row_y) * shown_.width_px;
        for (int px = x; px < x + width; ++px) rgba_[row + px] = rgba_of(shown_.pixels[row + px]);
    }
    page_draw(rgba_.data(), shown_.width_px, shown_.height_px, x, y, width, height);
}

// Keys the page queued, one key press at a time so each reaches the program as it
// would from a keyboard. Waiting gives the browser its turn; a screen that blinks is
// redrawn at each change of its blink, and the wait goes on unless the time is up.
bool WebFrontend::read_keys(vpc::KeyBytes& keys, int timeout_ms) {
    const double deadline = now_ms() + timeout_ms;
    if (plotted_) {
        draw();
        page_analysis(plotted_->numerator.data(), static_cast<int>(plotted_->numerator.size()),
                      plotted_->denominator.data(), static_cast<int>(plotted_->denominator.size()));
        plotted_.reset();
    }
    for (;;) {
        draw();
        const std::vector<std::uint8_t> key = next_page_key();
        if (!key.empty()) {
            keys.insert(keys.end(), key.begin(), key.end());
            return true;
        }
        const double now = now_ms();
        const bool forever = timeout_ms == until_something_happens;
        if (!forever && now >= deadline) return true;
        double wait_ms = forever ? -1 : deadline - now;
        const std::int64_t elapsed = elapsed_ms();
        const std::int64_t blink_change = pictures::next_blink_change_ms(elapsed, blinking());
        if (blink_change >= 0) {
            const double until_blink = static_cast<double>(blink_change - elapsed) + 1;
            wait_ms = wait_ms < 0 ? until_blink : std::min(wait_ms, until_blink);
        }
        page_wait_for_key(wait_ms < 0 ? -1 : std::max(1, static_cast<int>(wait_ms)));
    }
}

// Only the cursor and attribute bit 7 change by themselves; a screen without them, and
// a graphics screen, is drawn once and the page sleeps until a key.
pictures::Blinking WebFrontend::blinking() const noexcept {
    if (text_ == nullptr || graphics_ != nullptr || ended_) return {};
    return pictures::blinking_of(*text_);
}

std::int64_t WebFrontend::elapsed_ms() const noexcept {
    return static_cast<std::int64_t>(now_ms() - start_ms_);
}

void WebFrontend::tone(unsigned frequency_hz) { page_tone(static_cast<int>(frequency_hz)); }

void WebFrontend::pause(unsigned milliseconds) {
    draw();
    page_sleep(static_cast<int>(milliseconds));
}

// Nothing blinks once the program has ended: the last screen stays as it is, cursor and
// blinking characters shown.
void WebFrontend::release(const vpc::RunEnd& /*end*/) noexcept {
    ended_ = true;
    page_tone(0);
    draw();
}

// A page never stops delivering keys; this is here for the interface's sake.
void WebFrontend::input_ended(const vpc::RunEnd& /*end*/) noexcept { std::exit(0); }

}  // namespace frontends::web
