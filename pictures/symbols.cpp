#include <chafa.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "host/shared_library.h"
#include "pictures/images.h"
#include "platform/palette.h"

namespace pictures {

namespace {

// chafa, and glib under it, is opened at the first symbol art: a run that shows only the
// form, or images, never loads it.
struct Chafa {
    host::SharedLibrary library{"libchafa.so.0"};
    HOST_LIBRARY_FUNCTION(library, chafa_symbol_map_new);
    HOST_LIBRARY_FUNCTION(library, chafa_symbol_map_unref);
    HOST_LIBRARY_FUNCTION(library, chafa_symbol_map_add_by_tags);
    HOST_LIBRARY_FUNCTION(library, chafa_symbol_map_remove_by_tags);
    HOST_LIBRARY_FUNCTION(library, chafa_canvas_config_new);
    HOST_LIBRARY_FUNCTION(library, chafa_canvas_config_unref);
    HOST_LIBRARY_FUNCTION(library, chafa_canvas_config_set_geometry);
    HOST_LIBRARY_FUNCTION(library, chafa_canvas_config_set_canvas_mode);
    HOST_LIBRARY_FUNCTION(library, chafa_canvas_config_set_symbol_map);
    HOST_LIBRARY_FUNCTION(library, chafa_canvas_config_set_dither_mode);
    HOST_LIBRARY_FUNCTION(library, chafa_canvas_config_set_preprocessing_enabled);
    HOST_LIBRARY_FUNCTION(library, chafa_canvas_config_set_work_factor);
    HOST_LIBRARY_FUNCTION(library, chafa_canvas_new);
    HOST_LIBRARY_FUNCTION(library, chafa_canvas_unref);
    HOST_LIBRARY_FUNCTION(library, chafa_canvas_draw_all_pixels);
    HOST_LIBRARY_FUNCTION(library, chafa_canvas_get_char_at);
    HOST_LIBRARY_FUNCTION(library, chafa_canvas_get_colors_at);
    HOST_LIBRARY_FUNCTION(library, chafa_set_n_threads);
};

constexpr int chafa_cell_px = 8;
constexpr int batch_cells = 256;

std::uint8_t nearest_pc_colour(gint packed_rgb) {
    const int r = (packed_rgb >> 16) & 0xFF;
    const int g = (packed_rgb >> 8) & 0xFF;
    const int b = packed_rgb & 0xFF;
    std::uint8_t best = 0;
    int best_distance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < vpc::palette.size(); ++i) {
        const int dr = r - vpc::palette[i].r;
        const int dg = g - vpc::palette[i].g;
        const int db = b - vpc::palette[i].b;
        const int distance = dr * dr + dg * dg + db * db;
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
        case SymbolSet::sextants:
            return static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SEXTANT | CHAFA_SYMBOL_TAG_SPACE);
        case SymbolSet::unicode_blocks: break;
    }
    // Block elements (quadrants, halves) are in every monospace font that has box
    // drawing at all; sextants, wedges and braille are not.
    return static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE);
}

}  // namespace

// The symbol map and the canvas are made once for the symbol set and then only redrawn:
// making a canvas costs as much as drawing one.
struct SymbolArt::Canvas {
    Chafa chafa;
    SymbolSet symbols = SymbolSet::unicode_blocks;
    ChafaSymbolMap* map = nullptr;
    ChafaCanvasConfig* config = nullptr;
    ChafaCanvas* canvas = nullptr;
    std::vector<std::uint8_t> rgba;

    explicit Canvas(SymbolSet set) : symbols(set) {
        if (!chafa.library.error().empty()) return;
        // chafa would otherwise start a pool of worker threads for a few hundred cells.
        chafa.chafa_set_n_threads(1);
        map = chafa.chafa_symbol_map_new();
        chafa.chafa_symbol_map_add_by_tags(map, tags_of(symbols));
        chafa.chafa_symbol_map_remove_by_tags(map, CHAFA_SYMBOL_TAG_WIDE);
        config = chafa.chafa_canvas_config_new();
        chafa.chafa_canvas_config_set_geometry(config, batch_cells, 1);
        chafa.chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
        chafa.chafa_canvas_config_set_symbol_map(config, map);
        chafa.chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
        // Preprocessing stretches contrast and would shift the PC's colours.
        chafa.chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
        chafa.chafa_canvas_config_set_work_factor(config, 1.0f);
        canvas = chafa.chafa_canvas_new(config);
        rgba.resize(static_cast<std::size_t>(batch_cells) * chafa_cell_px * chafa_cell_px * 4);
    }
    ~Canvas() {
        if (canvas != nullptr) chafa.chafa_canvas_unref(canvas);
        if (config != nullptr) chafa.chafa_canvas_config_unref(config);
        if (map != nullptr) chafa.chafa_symbol_map_unref(map);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
};

SymbolArt::SymbolArt() = default;
SymbolArt::~SymbolArt() = default;

// With no dithering and no preprocessing chafa decides each cell from its own pixels, so
// a cell's symbol and colours follow from its 2 x 2 (sextants: 2 x 3) colours alone:
// chafa sees each pattern the picture has once, a batch of them a canvas row, whatever
// the terminal's size. Each part becomes a block of chafa's own 8 x 8 grid of a cell
// (4 x 4 for a quadrant), so chafa does not resample.
SymbolPicture SymbolArt::draw(const Framebuffer& picture, int columns, int rows, SymbolSet symbols) {
    SymbolPicture art;
    if (columns < 1 || rows < 1 || picture.width_px < 1 || picture.height_px < 1) return art;
    const SymbolGrid parts = symbol_grid(symbols);
    const int part_count = parts.columns_px * parts.rows_px;
    const int grid_width = columns * parts.columns_px;
    const int grid_height = rows * parts.rows_px;
    Framebuffer scaled;
    if (picture.width_px != grid_width || picture.height_px != grid_height)
        scaled = scale_picture(picture, grid_width, grid_height);
    const Framebuffer& grid = scaled.pixels.empty() ? picture : scaled;

    // The patterns in order of first appearance, and each cell's.
    std::unordered_map<std::uint32_t, std::uint32_t> index_of;
    std::vector<std::uint32_t> patterns;
    std::vector<std::uint32_t> cell_pattern(static_cast<std::size_t>(columns) * rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            std::uint32_t key = 0;
            for (int q = 0; q < part_count; ++q) {
                const std::uint8_t colour = grid.at(column * parts.columns_px + q % parts.columns_px,
                                                    row * parts.rows_px + q / parts.columns_px);
                key |= static_cast<std::uint32_t>(colour % vpc::palette.size()) << (4 * q);
            }
            const auto [found, added] =
                index_of.try_emplace(key, static_cast<std::uint32_t>(patterns.size()));
            if (added) patterns.push_back(key);
            cell_pattern[static_cast<std::size_t>(row) * columns + column] = found->second;
        }
    }

    if (!canvas_ || canvas_->symbols != symbols) canvas_ = std::make_unique<Canvas>(symbols);
    if (canvas_->canvas == nullptr) return art;  // no chafa: nothing drawn
    std::vector<SymbolCell> drawn(patterns.size());
    constexpr int width = batch_cells * chafa_cell_px;
    for (std::size_t first = 0; first < patterns.size(); first += batch_cells) {
        const std::size_t count = std::min<std::size_t>(batch_cells, patterns.size() - first);
        for (int y = 0; y < chafa_cell_px; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t cell = static_cast<std::size_t>(x / chafa_cell_px);
                const std::uint32_t key = cell < count ? patterns[first + cell] : 0;
                const int part = (y * parts.rows_px / chafa_cell_px) * parts.columns_px +
                                 (x % chafa_cell_px) * parts.columns_px / chafa_cell_px;
                const vpc::Rgb rgb = vpc::palette[(key >> (4 * part)) & 0xF];
                std::uint8_t* pixel = &canvas_->rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                pixel[0] = rgb.r;
                pixel[1] = rgb.g;
                pixel[2] = rgb.b;
                pixel[3] = 0xFF;
            }
        }
        canvas_->chafa.chafa_canvas_draw_all_pixels(canvas_->canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED,
                                                    canvas_->rgba.data(), width, chafa_cell_px, width * 4);
        for (std::size_t cell = 0; cell < count; ++cell) {
            gint foreground = 0;
            gint background = 0;
            const int x = static_cast<int>(cell);
            canvas_->chafa.chafa_canvas_get_colors_at(canvas_->canvas, x, 0, &foreground, &background);
            SymbolCell& out = drawn[first + cell];
            out.ch = canvas_->chafa.chafa_canvas_get_char_at(canvas_->canvas, x, 0);
            out.foreground = nearest_pc_colour(foreground);
            out.background = nearest_pc_colour(background);
            // chafa leaves whatever it had in the colour a cell does not show; one value
            // keeps runs of such cells in one colour pair.
            if (out.ch == U' ') out.foreground = out.background;
            if (out.ch == U'\u2588') out.background = out.foreground;
        }
    }

    art.columns = columns;
    art.rows = rows;
    art.cells.resize(cell_pattern.size());
    for (std::size_t i = 0; i < cell_pattern.size(); ++i) art.cells[i] = drawn[cell_pattern[i]];
    return art;
}

SymbolPicture symbol_picture(const Framebuffer& picture, int columns, int rows, SymbolSet symbols) {
    return SymbolArt().draw(picture, columns, rows, symbols);
}

}  // namespace pictures
