// Symbol art with the screen's texts written as characters. At symbol scale an 8 x 8
// character becomes a blot of one or two cells; the record of texts says what it was,
// so its characters stand in the cells where it lies and its ink is left out of the
// symbols around them. Lines and curves stay symbols.
#include <algorithm>
#include <cmath>
#include <optional>

#include "pictures/images.h"
#include "platform/cp437.h"
#include "platform/fonts.h"

namespace pictures {

namespace {

using Placement = TextCells;

// The cell of a screen pixel, at columns x rows cells over width x height pixels.
int cell_of(double px, int cells, int size_px) { return static_cast<int>(std::floor(px * cells / size_px)); }

// Horizontal text keeps its row; its characters start where the point given to outtextxy
// puts them: the first character's cell for left-justified text, the last one's for
// right-justified text (the labels left of a frame end before it), the middle one's for
// centred text. A cell is seldom exactly a character wide, so the row of characters is
// narrower or wider than the blot it replaces. Vertical text reads upwards on the
// screen; in cells it is a column read downwards, centred on the same point.
std::optional<Placement> place(const GraphicsText& text, int columns, int rows, int width_px, int height_px) {
    const int length = static_cast<int>(text.text.size());
    const double half_character = 4.0 * text.size;
    Placement at{&text, 0, 0};
    if (text.vertical) {
        at.column = cell_of(text.left_px + half_character, columns, width_px);
        const double middle = (text.top_px + text.height_px() / 2.0) * rows / height_px;
        at.row = static_cast<int>(std::floor(middle - length / 2.0 + 0.5));
        if (at.column < 0 || at.column >= columns || at.row < 0 || at.row + length > rows)
            return std::nullopt;
        return at;
    }
    at.row = cell_of(text.top_px + half_character, rows, height_px);
    if (text.horiz == 0) {
        at.column = cell_of(text.left_px + half_character, columns, width_px);
    } else if (text.horiz == 2) {
        at.column =
            cell_of(text.left_px + text.width_px() - half_character, columns, width_px) - (length - 1);
    } else {
        const double middle = (text.left_px + text.width_px() / 2.0) * columns / width_px;
        at.column = static_cast<int>(std::floor(middle - length / 2.0 + 0.5));
    }
    if (at.row < 0 || at.row >= rows || at.column < 0 || at.column + length > columns) return std::nullopt;
    return at;
}

int length_of(const Placement& at) { return static_cast<int>(at.text->text.size()); }

bool covers(const Placement& at, int column, int row) {
    const int length = length_of(at);
    if (at.text->vertical) return column == at.column && row >= at.row && row < at.row + length;
    return row == at.row && column >= at.column && column < at.column + length;
}

bool overlap(const Placement& a, const Placement& b) {
    const int length = length_of(a);
    for (int i = 0; i < length; ++i)
        if (covers(b, a.text->vertical ? a.column : a.column + i, a.text->vertical ? a.row + i : a.row))
            return true;
    return false;
}

// The cells just before and after a text as it is read: left and right of a row of
// characters, above and below a column of them. A character of another text there reads
// as part of it ("0.0" beside the "0" under the frame's corner reads "0.00").
bool reads_into(const Placement& a, const Placement& b) {
    const int length = length_of(a);
    if (a.text->vertical) return covers(b, a.column, a.row - 1) || covers(b, a.column, a.row + length);
    return covers(b, a.column - 1, a.row) || covers(b, a.column + length, a.row);
}

bool touch(const Placement& a, const Placement& b) {
    return overlap(a, b) || reads_into(a, b) || reads_into(b, a);
}

bool inside(const Placement& at, int columns, int rows) {
    const int length = length_of(at);
    if (at.text->vertical)
        return at.column >= 0 && at.column < columns && at.row >= 0 && at.row + length <= rows;
    return at.row >= 0 && at.row < rows && at.column >= 0 && at.column + length <= columns;
}

// Texts in the order drawn, each kept a blank cell apart from the ones before it. A cell
// is seldom a character wide, so texts the PC's screen keeps apart can meet in cells: the
// later one steps one cell away from the one it meets, along its line; where it would
// cover a text, or still meet one after the step, it is left to the symbols.
std::vector<Placement> separated(const std::vector<Placement>& placed, int columns, int rows) {
    std::vector<Placement> kept;
    for (Placement at : placed) {
        const auto met =
            std::find_if(kept.begin(), kept.end(), [&](const Placement& k) { return touch(at, k); });
        if (met != kept.end()) {
            if (overlap(at, *met)) continue;
            const bool forward = at.text->vertical ? met->row < at.row : met->column < at.column;
            (at.text->vertical ? at.row : at.column) += forward ? 1 : -1;
            if (!inside(at, columns, rows) ||
                std::any_of(kept.begin(), kept.end(), [&](const Placement& k) { return touch(at, k); }))
                continue;
        }
        kept.push_back(at);
    }
    return kept;
}

// The pixels each character of the text lit, back to the background, as draw_text
// placed them.
void erase_ink(Framebuffer& picture, const GraphicsText& text) {
    const int cell = 8 * text.size;
    const int length = static_cast<int>(text.text.size());
    for (int i = 0; i < length; ++i) {
        const int cell_left = text.vertical ? text.left_px : text.left_px + i * cell;
        const int cell_top = text.vertical ? text.top_px + (length - 1 - i) * cell : text.top_px;
        const auto& glyph = vpc::font_8x8[static_cast<unsigned char>(text.text[static_cast<std::size_t>(i)])];
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) {
                if (((glyph[row] << column) & 0x80) == 0) continue;
                const int out_x = text.vertical ? row : column;
                const int out_y = text.vertical ? 7 - column : row;
                for (int dy = 0; dy < text.size; ++dy)
                    for (int dx = 0; dx < text.size; ++dx) {
                        const int x = cell_left + out_x * text.size + dx,
                                  y = cell_top + out_y * text.size + dy;
                        if (x < 0 || y < 0 || x >= picture.width_px || y >= picture.height_px) continue;
                        std::uint8_t& pixel =
                            picture.pixels[static_cast<std::size_t>(y) * picture.width_px + x];
                        if (pixel == text.colour) pixel = 0;
                    }
            }
    }
}

}  // namespace

std::vector<TextCells> text_cells(std::span<const GraphicsText> texts, int columns, int rows, int width_px,
                                  int height_px) {
    std::vector<Placement> placed;
    if (columns < 1 || rows < 1 || width_px < 1 || height_px < 1) return placed;
    for (const GraphicsText& text : texts)
        if (const auto at = place(text, columns, rows, width_px, height_px)) placed.push_back(*at);
    return separated(placed, columns, rows);
}

SymbolGrid symbol_grid(SymbolSet symbols) {
    return symbols == SymbolSet::sextants ? SymbolGrid{2, 3} : SymbolGrid{2, 2};
}

SymbolPicture symbol_art(SymbolArt& drawer, const Framebuffer& screen, std::span<const GraphicsText> texts,
                         int columns, int rows, SymbolSet symbols) {
    if (columns < 1 || rows < 1 || screen.width_px < 1 || screen.height_px < 1)
        return drawer.draw(screen, columns, rows, symbols);
    const std::vector<Placement> placed = text_cells(texts, columns, rows, screen.width_px, screen.height_px);
    if (placed.empty()) return drawer.draw(screen, columns, rows, symbols);

    Framebuffer plain = screen;
    for (const Placement& at : placed) erase_ink(plain, *at.text);
    SymbolPicture art = drawer.draw(plain, columns, rows, symbols);
    for (const Placement& at : placed) {
        const GraphicsText& text = *at.text;
        for (std::size_t i = 0; i < text.text.size(); ++i) {
            const int column = text.vertical ? at.column : at.column + static_cast<int>(i);
            const int row = text.vertical ? at.row + static_cast<int>(i) : at.row;
            SymbolCell& cell = art.cells[static_cast<std::size_t>(row) * art.columns + column];
            cell.ch = vpc::cp437_to_unicode[static_cast<unsigned char>(text.text[i])];
            cell.foreground = text.colour;
            if (cell.background == text.colour) cell.background = 0;
        }
    }
    return art;
}

}  // namespace pictures
