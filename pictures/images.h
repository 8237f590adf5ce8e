#pragma once
// The graphics screen in the forms a terminal can show: a picture scaled to the
// terminal's pixels, as a sixel image, as a kitty image, or as symbol art in cells.
// Pure functions of the framebuffer; writing the bytes is the caller's.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/fd_io.h"
#include "platform/display.h"

namespace pictures {

// Pictures are made of the machine's display.
using vpc::Framebuffer;
using vpc::GraphicsText;
using vpc::PixelSize;

using host::append_number;

// The framebuffer at another size. Shrinking keeps one-pixel lines: a target pixel takes
// the most frequent non-background colour of the pixels it covers.
Framebuffer scale_picture(const Framebuffer& source, int width_px, int height_px);

// scale_picture's picture a row at a time, for a caller that needs no copy of it whole.
// Keeps a reference to source.
class PictureScaler {
public:
    PictureScaler(const Framebuffer& source, int width_px, int height_px);
    void row(int y, std::uint8_t* out) const;  // row y, width_px pixels

private:
    const Framebuffer& source_;
    int width_px_ = 0;
    int height_px_ = 0;
    std::vector<int> column_begin_;  // of each target column, and one past the last
};

// A DCS sixel string with the PC palette in colour registers 0 to 15, one register per
// colour number, pixels 1:1, every pixel painted (colour 0 included).
std::string sixel_image(const Framebuffer& picture);
// The same of scale_picture(picture, width_px, height_px), without making that picture
// when it only grows: the repeat counts and repeated bands do the growing.
std::string sixel_image(const Framebuffer& picture, int width_px, int height_px);

// A kitty graphics-protocol image (PNG, id 1) shown at the cursor over columns x rows
// cells, replacing an earlier image 1. Quiet: the terminal sends no answer.
std::string kitty_image(const Framebuffer& picture, int columns, int rows);
std::string kitty_delete();  // removes image 1 from the screen

struct SymbolCell {
    char32_t ch = U' ';
    std::uint8_t foreground = 7;  // PC colour numbers
    std::uint8_t background = 0;
    bool operator==(const SymbolCell&) const = default;
};

struct SymbolPicture {
    int columns = 0;
    int rows = 0;
    std::vector<SymbolCell> cells;  // row after row
    const SymbolCell& at(int column, int row) const {
        return cells[static_cast<std::size_t>(row) * columns + column];
    }
};

// unicode_blocks: quadrants and halves, 2 x 2 a cell; half_blocks: the same without the
// quadrants; sextants: 2 x 3 a cell (Unicode 13's Symbols for Legacy Computing).
enum class SymbolSet { unicode_blocks, half_blocks, sextants };

// Symbol art of columns x rows cells made by chafa from a picture of 2 x 2 pixels a
// cell: the quadrants of the block symbols. At that grid a one-pixel line fills whole
// quadrants, so chafa matches it exactly; at a finer one it would average the line into
// the background and lose it.
// The picture is scaled to that grid first, keeping one-pixel lines.
inline constexpr int symbol_grid_px = 2;

// Keeps chafa's canvas from one picture to the next; chafa runs in the caller's thread.
class SymbolArt {
public:
    SymbolArt();
    ~SymbolArt();
    SymbolArt(const SymbolArt&) = delete;
    SymbolArt& operator=(const SymbolArt&) = delete;

    SymbolPicture draw(const Framebuffer& picture, int columns, int rows, SymbolSet symbols);

private:
    struct Canvas;
    std::unique_ptr<Canvas> canvas_;
};

SymbolPicture symbol_picture(const Framebuffer& picture, int columns, int rows, SymbolSet symbols);

// The picture's pixels a cell shows in a symbol set: 2 x 2, or 2 x 3 for sextants.
struct SymbolGrid {
    int columns_px = 2;
    int rows_px = 2;
};
SymbolGrid symbol_grid(SymbolSet symbols);

// Where symbol art of columns x rows cells over a screen of width_px x height_px writes
// the screen's texts as characters: each text's first character, its others following
// along its row (down its column where vertical). Two texts never meet: a blank cell
// stands between them. A text missing here stays symbols: its characters do not all fit,
// or it would cover or meet one drawn before it.
struct TextCells {
    const GraphicsText* text = nullptr;
    int column = 0;
    int row = 0;
};
std::vector<TextCells> text_cells(std::span<const GraphicsText> texts, int columns, int rows, int width_px,
                                  int height_px);

// The whole screen as columns x rows cells of symbol art, its texts on record written as
// characters in the cells text_cells gives, over the symbols of the rest. Drawn with
// art's canvas.
SymbolPicture symbol_art(SymbolArt& art, const Framebuffer& screen, std::span<const GraphicsText> texts,
                         int columns, int rows, SymbolSet symbols);

}  // namespace pictures
