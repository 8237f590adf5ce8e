/*
 * Turns a picture of palette indexes into a grid of text cells, each holding a character, a
 * foreground and a background. The picture is first sampled into an RGBA buffer with a fixed
 * number of pixels per cell, since chafa works on true colour. Chafa then picks a symbol and two
 * colours per cell, and those colours are brought back to the nearest palette indexes. The order
 * matters: the symbol map and config are filled before the canvas is made, and the pixels are
 * drawn before any cell is read.
 */
#include <chafa.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "frontends/terminal/images.h"
#include "platform/palette.h"

namespace vpc::terminal {

namespace {

// Chafa's objects are reference counted, so each overload drops the one reference its unique_ptr
// owns, on every way out.
struct ChafaDeleter {
    void operator()(ChafaSymbolMap* map) const { chafa_symbol_map_unref(map); }
    void operator()(ChafaCanvasConfig* config) const { chafa_canvas_config_unref(config); }
    void operator()(ChafaCanvas* canvas) const { chafa_canvas_unref(canvas); }
};

constexpr int chafa_cell_px = 8;

// Takes 0xRRGGBB and compares squared distances, at most 3 * 255 * 255 = 195075, so an int is
// enough and no root is needed.
std::uint8_t nearest_pc_colour(gint packed_rgb) {
    const int r = (packed_rgb >> 16) & 0xFF;
    const int g = (packed_rgb >> 8) & 0xFF;
    const int b = packed_rgb & 0xFF;
    std::uint8_t best = 0;
    int best_distance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int dr = r - palette[i].r;
        const int dg = g - palette[i].g;
        const int db = b - palette[i].b;
        const int distance = dr * dr + dg * dg + db * db;
        // Strictly less: on a tie the lower palette index stays.
        if (distance < best_distance) {
            best = static_cast<std::uint8_t>(i);
            best_distance = distance;
        }
    }
    return best;
}

ChafaSymbolTags tags_of(SymbolSet symbols) {
    switch (symbols) {
        case SymbolSet::half_blocks:
            return static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID |
                                                CHAFA_SYMBOL_TAG_SPACE);
        case SymbolSet::unicode_blocks: break;
    }
    // Block elements (quadrants, halves) are in every monospace font that has box
    // drawing at all; sextants, wedges and braille are not.
    return static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE);
}

}  // namespace

SymbolPicture symbol_picture(const Framebuffer& picture, int columns, int rows, SymbolSet symbols) {
    SymbolPicture art;
    // The result then has no cells. A picture of zero width would otherwise give source column -1
    // below.
    if (columns < 1 || rows < 1 || picture.width_px < 1 || picture.height_px < 1) return art;

    const std::unique_ptr<ChafaSymbolMap, ChafaDeleter> map(chafa_symbol_map_new());
    chafa_symbol_map_add_by_tags(map.get(), tags_of(symbols));
    // A wide symbol covers two columns, which would break the rule of one character per cell.
    // Removed after the add, so that it applies to what the tags brought in.
    chafa_symbol_map_remove_by_tags(map.get(), CHAFA_SYMBOL_TAG_WIDE);

    const std::unique_ptr<ChafaCanvasConfig, ChafaDeleter> config(chafa_canvas_config_new());
    chafa_canvas_config_set_geometry(config.get(), columns, rows);
    chafa_canvas_config_set_canvas_mode(config.get(), CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_symbol_map(config.get(), map.get());
    chafa_canvas_config_set_dither_mode(config.get(), CHAFA_DITHER_MODE_NONE);
    // Preprocessing stretches contrast and would shift the PC's colours.
    chafa_canvas_config_set_preprocessing_enabled(config.get(), FALSE);
    chafa_canvas_config_set_work_factor(config.get(), 1.0f);

    // Each quadrant becomes a block of chafa's own 8 x 8 grid of a cell, so chafa does
    // not resample.
    const int width = columns * chafa_cell_px;
    const int height = rows * chafa_cell_px;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const int source_y = std::min(y * picture.height_px / height, picture.height_px - 1);
        for (int x = 0; x < width; ++x) {
            // Multiplied before dividing, to keep the fraction: 160 pixels over 80 columns give a
            // width of 640, so x = 5 reads column 5 * 160 / 640 = 1, and each source pixel fills
            // four.
            const int source_x = std::min(x * picture.width_px / width, picture.width_px - 1);
            const Rgb rgb = palette[picture.at(source_x, source_y) % palette.size()];
            std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            pixel[0] = rgb.r;
            pixel[1] = rgb.g;
            pixel[2] = rgb.b;
            // Opaque, so no background shows through.
            pixel[3] = 0xFF;
        }
    }
    const std::unique_ptr<ChafaCanvas, ChafaDeleter> canvas(chafa_canvas_new(config.get()));
    chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), width, height,
                                 width * 4);

    art.columns = columns;
    art.rows = rows;
    art.cells.resize(static_cast<std::size_t>(columns) * rows);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            gint foreground = 0;
            gint background = 0;
            chafa_canvas_get_colors_at(canvas.get(), x, y, &foreground, &background);
            // Cells lie row by row: with 80 columns, x = 3 and y = 2 is cell 163.
            SymbolCell& cell = art.cells[static_cast<std::size_t>(y) * columns + x];
            cell.ch = chafa_canvas_get_char_at(canvas.get(), x, y);
            cell.foreground = nearest_pc_colour(foreground);
            cell.background = nearest_pc_colour(background);
        }
    }
    return art;
}

}  // namespace vpc::terminal
