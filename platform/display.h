#pragma once
// What the machine shows, as every front end receives it: the text screen's cells and
// cursor, the graphics framebuffer, and the versions that tell a front end whether
// anything changed. The bottom of the platform: it includes nothing of ours.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vpc {

inline constexpr int text_columns = 80;
inline constexpr int text_rows = 25;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

enum class CursorShape : std::uint8_t { hidden, underline, block };

struct TextScreen {
    std::array<Cell, text_columns * text_rows> cells{};
    int cursor_column = 1;  // screen coordinates, 1-based
    int cursor_row = 1;
    CursorShape cursor_shape = CursorShape::underline;

    Cell& at(int column, int row) { return cells[(row - 1) * text_columns + (column - 1)]; }
    const Cell& at(int column, int row) const { return cells[(row - 1) * text_columns + (column - 1)]; }
};

struct Framebuffer {
    int width_px = 0;
    int height_px = 0;
    std::vector<std::uint8_t> pixels;  // colour numbers, row after row

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width_px + x]; }
};

// A text the graphics screen shows in the 8x8 font, where outtextxy put it: for a front
// end whose picture is too coarse to read it (symbol art), which writes it as characters.
// The pixels stay what the screen shows; a text drawn over or cleared afterwards is no
// longer listed.
struct GraphicsText {
    std::string text;  // code page 437 codes: the characters drawn, blank ones at the ends left out
    int left_px = 0;   // their box on the screen, the justification applied
    int top_px = 0;
    int size = 1;           // each character 8 * size pixels square
    bool vertical = false;  // turned to read upwards, the first character at the bottom
    std::uint8_t colour = 15;
    std::uint8_t horiz = 0;  // the point given was the box's left edge (0), middle (1) or right edge (2)

    int width_px() const noexcept { return vertical ? 8 * size : 8 * size * static_cast<int>(text.size()); }
    int height_px() const noexcept { return vertical ? 8 * size * static_cast<int>(text.size()) : 8 * size; }
    bool operator==(const GraphicsText&) const = default;
};

// What a person should see now. graphics is null in text mode. The versions grow with
// every change, so a front end can tell whether anything needs sending.
struct Display {
    const TextScreen& text;
    std::uint64_t text_version = 0;
    const Framebuffer* graphics = nullptr;
    std::uint64_t graphics_version = 0;
    std::span<const GraphicsText> graphics_texts{};  // in the order drawn; empty in text mode
};

// A size in pixels of the real screen: a terminal's text area, a window's drawable.
struct PixelSize {
    int width_px = 0;
    int height_px = 0;
    bool operator==(const PixelSize&) const = default;
};

}  // namespace vpc
