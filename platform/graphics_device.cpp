// The graphics library's state: start and end of graphics mode, error codes, viewport,
// line and text settings. The pixels themselves are drawn in internal/line.cpp and
// internal/text.cpp.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "host/small_file.h"
#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/graphics_device.h"
#include "platform/internal/draw.h"

namespace vpc {
namespace {

// The error codes graphresult reports.
constexpr int no_error = 0;
constexpr int not_initialized = -1;
constexpr int not_detected = -2;
constexpr int file_not_found = -3;
constexpr int invalid_driver = -4;
constexpr int invalid_mode = -10;
constexpr int general_error = -11;

constexpr int vga_driver = 9;  // what detection reports: the adapter is VGA, always
constexpr const char* driver_file_name = "EGAVGA.BGI";
constexpr std::size_t max_driver_file_bytes =
    64 * 1024;  // ours are a few lines; anything this big is not one

constexpr std::uint16_t line_patterns[] = {
    0xFFFF,  // 0 solid
    0xCCCC,  // 1 dotted
    0xFF18,  // 2 centre: long dash, short dash
    0xF8F8,  // 3 dashed
};
constexpr int user_line_style = 4;

struct DriverLoad {
    int error = no_error;
    std::vector<GraphicsMode> modes;
    std::string reason;  // when error: the file's path, then why
};

DriverLoad load_driver_file(const char* directory) {
    std::filesystem::path path = directory == nullptr ? "" : directory;
    path /= driver_file_name;
    std::error_code ec;
    // The folder it was looked for in is half of the answer when the program was started
    // somewhere else.
    const std::filesystem::path shown_path = std::filesystem::absolute(path, ec);
    const std::string where = printable((ec ? path : shown_path).string(), 4096) + ": ";
    const auto failed = [&](int error, const std::string& why) { return DriverLoad{error, {}, where + why}; };
    const host::SmallFile file = host::read_small_file(path.string(), max_driver_file_bytes);
    switch (file.failure) {
        case host::SmallFileFailure::none: break;
        case host::SmallFileFailure::missing: return failed(file_not_found, "no such file");
        case host::SmallFileFailure::folder: return failed(invalid_driver, "a folder, not a file");
        case host::SmallFileFailure::not_regular: return failed(invalid_driver, "not a regular file");
        case host::SmallFileFailure::too_large:
            return failed(invalid_driver, std::to_string(file.size) + " bytes; a driver file has at most " +
                                              std::to_string(max_driver_file_bytes));
        case host::SmallFileFailure::system: return failed(invalid_driver, file.error_text());
    }
    const std::string& text = *file.bytes;
    auto parsed = parse_driver_file(text);
    if (!parsed.modes) return failed(invalid_driver, parsed.error);
    return {no_error, std::move(*parsed.modes), {}};
}

// Where drawing may reach: the viewport with clipping on, the whole screen without.
internal::ClipRect clip_rect(bool clip, int left, int top, int right, int bottom,
                             const Framebuffer& framebuffer) {
    if (clip) return {left, top, right, bottom};
    return {0, 0, framebuffer.width_px - 1, framebuffer.height_px - 1};
}

bool has_ink(char ch) {
    const auto& glyph = font_8x8[static_cast<unsigned char>(ch)];
    return std::any_of(glyph.begin(), glyph.end(), [](std::uint8_t bits) { return bits != 0; });
}

// A character counts as covered when the middle of its square is: clearing the strip
// left of the phase plot's frame takes one pixel column off the tick label "0" below
// it, which still reads as 0.
bool covers_a_character(const GraphicsText& text, std::int64_t left, std::int64_t top, std::int64_t right,
                        std::int64_t bottom) {
    const std::int64_t cell = 8 * std::int64_t{text.size};
    for (std::size_t i = 0; i < text.text.size(); ++i) {
        const auto step = static_cast<std::int64_t>(i) * cell;
        const std::int64_t x = text.left_px + (text.vertical ? 0 : step) + cell / 2;
        const std::int64_t y = text.top_px + (text.vertical ? step : 0) + cell / 2;
        if (x >= left && x <= right && y >= top && y <= bottom) return true;
    }
    return false;
}

// The part of a text that outtextxy drew inside the clip, as the screen shows it; none
// when nothing of it is visible.
std::optional<GraphicsText> drawn_part(std::string_view text, const internal::TextBox& box,
                                       const internal::ClipRect& clip, const internal::TextStyle& style,
                                       std::uint8_t colour) {
    const std::int64_t cell = 8 * std::int64_t{style.size};
    const bool vertical = style.direction == 1;
    std::size_t first = text.size(), last = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto step = static_cast<std::int64_t>(i) * cell;
        const std::int64_t cell_left = vertical ? box.left : box.left + step;
        const std::int64_t cell_top = vertical ? box.top + box.height - step - cell : box.top;
        const bool inside = cell_left <= clip.right && cell_left + cell > clip.left &&
                            cell_top <= clip.bottom && cell_top + cell > clip.top;
        if (!inside || !has_ink(text[i])) continue;
        first = std::min(first, i);
        last = i;
    }
    if (first > last) return std::nullopt;
    GraphicsText part;
    part.text = std::string(text.substr(first, last - first + 1));
    part.left_px = static_cast<int>(vertical ? box.left : box.left + static_cast<std::int64_t>(first) * cell);
    part.top_px = static_cast<int>(
        vertical ? box.top + box.height - static_cast<std::int64_t>(last + 1) * cell : box.top);
    part.size = style.size;
    part.vertical = vertical;
    part.colour = colour;
    part.horiz = static_cast<std::uint8_t>(style.horiz);
    return part;
}

}  // namespace

Graphics::Graphics() noexcept = default;

Graphics::Graphics(std::vector<std::string> driver_directories) noexcept
    : driver_directories_(std::move(driver_directories)) {}

bool Graphics::refuse_unless_active() noexcept {
    if (!active_) result_ = not_initialized;
    return !active_;
}

void Graphics::changed(bool pixels_changed) noexcept {
    if (pixels_changed) ++version_;
}

bool Graphics::forget_texts_under(std::int64_t left, std::int64_t top, std::int64_t right,
                                  std::int64_t bottom) noexcept {
    const auto gone = std::remove_if(texts_.begin(), texts_.end(), [&](const GraphicsText& text) {
        return covers_a_character(text, left, top, right, bottom);
    });
    const bool any = gone != texts_.end();
    texts_.erase(gone, texts_.end());
    return any;
}

// Driver 0 detects: the adapter is VGA and its highest mode is chosen. Driver 9 asks
// for VGA in the mode given. On failure *graphdriver gets the error code, as on the PC,
// and nothing else changes: a running graphics mode keeps running.
void Graphics::initgraph(int* graphdriver, int* graphmode, const char* pathtodriver) noexcept {
    const int driver = graphdriver == nullptr ? DETECT : *graphdriver;
    const auto fail = [&](int error, std::string reason) {
        result_ = error;
        failure_reason_ = std::move(reason);
        if (graphdriver != nullptr) *graphdriver = error;
    };
    if (driver != DETECT && driver != vga_driver)
        return fail(not_detected, "driver " + std::to_string(driver) + " asked for; the adapter is VGA (9)");
    // Only a file that is missing sends the search on: one that is there but broken is
    // what the person put in that folder, and is reported as such.
    DriverLoad load = load_driver_file(pathtodriver);
    std::string not_found = load.reason;  // every place looked in, when none has the file
    for (const std::string& directory : driver_directories_) {
        if (load.error != file_not_found) break;
        load = load_driver_file(directory.c_str());
        if (load.error == file_not_found) not_found += "; " + load.reason;
    }
    if (load.error != no_error)
        return fail(load.error, load.error == file_not_found ? not_found : load.reason);
    const GraphicsMode* mode = nullptr;
    if (driver == DETECT) {
        mode = &*std::max_element(load.modes.begin(), load.modes.end(),
                                  [](const auto& a, const auto& b) { return a.number < b.number; });
    } else {
        const int wanted = graphmode == nullptr ? 0 : *graphmode;
        const auto found = std::find_if(load.modes.begin(), load.modes.end(),
                                        [&](const auto& m) { return m.number == wanted; });
        if (found == load.modes.end())
            return fail(invalid_mode, "mode " + std::to_string(wanted) + " is not in " + driver_file_name);
        mode = &*found;
    }

    mode_ = *mode;
    framebuffer_.width_px = mode_.width_px;
    framebuffer_.height_px = mode_.height_px;
    framebuffer_.pixels.assign(static_cast<std::size_t>(mode_.width_px) * mode_.height_px, 0);
    active_ = true;
    viewport_ = {0, 0, mode_.width_px - 1, mode_.height_px - 1, true};
    colour_ = 15;
    line_pattern_ = line_patterns[0];
    text_ = {};
    texts_.clear();
    result_ = no_error;
    failure_reason_.clear();
    ++version_;
    if (graphdriver != nullptr) *graphdriver = vga_driver;
    if (graphmode != nullptr) *graphmode = mode_.number;
}

int Graphics::graphresult() noexcept {
    const int result = result_;
    result_ = no_error;
    return result;
}

const char* Graphics::grapherrormsg(int errorcode) noexcept {
    switch (errorcode) {
        case 0: return "No error";
        case -1: return "Graphics not initialized";
        case -2: return "Graphics hardware not detected";
        case -3: return "Device driver file not found (EGAVGA.BGI)";
        case -4: return "Invalid device driver file (EGAVGA.BGI)";
        case -5: return "Not enough memory to load driver";
        case -10: return "Invalid graphics mode for selected driver";
        case -11: return "Graphics error";
        case -12: return "Graphics I/O error";
        default: break;
    }
    message_ = "Graphics error (" + std::to_string(errorcode) + ")";
    return message_.c_str();
}

int Graphics::getmaxx() const noexcept { return active_ ? framebuffer_.width_px - 1 : 0; }
int Graphics::getmaxy() const noexcept { return active_ ? framebuffer_.height_px - 1 : 0; }

// The current position would become (0, 0) here; nothing of ours draws from it, so it
// is not kept.
void Graphics::setviewport(int left, int top, int right, int bottom, int clip) noexcept {
    if (refuse_unless_active()) return;
    if (left < 0 || left > right || right > getmaxx() || top < 0 || top > bottom || bottom > getmaxy()) {
        result_ = general_error;
        return;
    }
    viewport_ = {left, top, right, bottom, clip != 0};
}

void Graphics::clearviewport() noexcept {
    if (refuse_unless_active()) return;
    bool pixels_changed = false;
    for (int y = viewport_.top; y <= viewport_.bottom; ++y) {
        const auto row = framebuffer_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * framebuffer_.width_px;
        const auto first = row + viewport_.left, last = row + viewport_.right + 1;
        pixels_changed |= std::any_of(first, last, [](std::uint8_t p) { return p != 0; });
        std::fill(first, last, std::uint8_t{0});
    }
    const bool texts_changed =
        forget_texts_under(viewport_.left, viewport_.top, viewport_.right, viewport_.bottom);
    changed(pixels_changed || texts_changed);
}

void Graphics::rectangle(int left, int top, int right, int bottom) noexcept {
    line(left, top, right, top);
    line(right, top, right, bottom);
    line(right, bottom, left, bottom);
    line(left, bottom, left, top);
}

void Graphics::line(int x1, int y1, int x2, int y2) noexcept {
    if (refuse_unless_active()) return;
    const auto clip = clip_rect(viewport_.clip, viewport_.left, viewport_.top, viewport_.right,
                                viewport_.bottom, framebuffer_);
    const std::int64_t dx = viewport_.left, dy = viewport_.top;
    changed(
        internal::draw_line(framebuffer_, clip, x1 + dx, y1 + dy, x2 + dx, y2 + dy, line_pattern_, colour_));
}

// Styles 0 to 3 have fixed patterns, 4 takes upattern; lines are one pixel thick.
void Graphics::setlinestyle(int linestyle, unsigned upattern, int thickness) noexcept {
    if (refuse_unless_active()) return;
    if (linestyle < 0 || linestyle > user_line_style || thickness != 1) {
        result_ = general_error;
        return;
    }
    line_pattern_ =
        linestyle == user_line_style ? static_cast<std::uint16_t>(upattern) : line_patterns[linestyle];
}

void Graphics::settextjustify(int horiz, int vert) noexcept {
    if (refuse_unless_active()) return;
    if (horiz < 0 || horiz > 2 || vert < 0 || vert > 2) {
        result_ = general_error;
        return;
    }
    text_.horiz = horiz;
    text_.vert = vert;
}

// Only the built-in bitmap font exists; sizes 1 to 10 magnify it.
void Graphics::settextstyle(int font, int direction, int charsize) noexcept {
    if (refuse_unless_active()) return;
    if (font != 0 || direction < 0 || direction > 1 || charsize < 1 || charsize > 10) {
        result_ = general_error;
        return;
    }
    text_.direction = direction;
    text_.size = charsize;
}

void Graphics::outtextxy(int x, int y, std::string_view text) noexcept {
    if (refuse_unless_active()) return;
    const auto clip = clip_rect(viewport_.clip, viewport_.left, viewport_.top, viewport_.right,
                                viewport_.bottom, framebuffer_);
    const internal::TextStyle style{text_.horiz, text_.vert, text_.direction, text_.size};
    const std::int64_t sx = std::int64_t{x} + viewport_.left, sy = std::int64_t{y} + viewport_.top;
    const bool pixels_changed = internal::draw_text(framebuffer_, clip, sx, sy, text, style, colour_);
    auto part = drawn_part(text, internal::text_box(sx, sy, static_cast<std::int64_t>(text.size()), style),
                           clip, style, colour_);
    if (part) {
        forget_texts_under(part->left_px, part->top_px, std::int64_t{part->left_px} + part->width_px() - 1,
                           std::int64_t{part->top_px} + part->height_px() - 1);
        texts_.push_back(std::move(*part));
    }
    changed(pixels_changed || part.has_value());
}

void Graphics::getaspectratio(int* xasp, int* yasp) const noexcept {
    if (xasp != nullptr) *xasp = mode_.x_aspect;
    if (yasp != nullptr) *yasp = 10000;
}

unsigned Graphics::getpixel(int x, int y) const noexcept {
    const std::int64_t sx = std::int64_t{x} + viewport_.left, sy = std::int64_t{y} + viewport_.top;
    if (!active_ || sx < 0 || sy < 0 || sx >= framebuffer_.width_px || sy >= framebuffer_.height_px) return 0;
    return framebuffer_.at(static_cast<int>(sx), static_cast<int>(sy));
}

void Graphics::closegraph() noexcept {
    if (!active_) return;
    active_ = false;
    framebuffer_ = {};
    mode_ = {};
    viewport_ = {};
    texts_.clear();
    ++version_;
}

}  // namespace vpc
