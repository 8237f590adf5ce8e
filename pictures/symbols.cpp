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
// A plot has a few dozen patterns: a canvas of this many cells draws them in a call or
// two; chafa's time goes by the canvas's cells, the unused ones included.
constexpr int batch_cells = 16;
// What chafa made of each pattern is kept for the next pictures, up to this many.
constexpr std::size_t known_patterns_kept = 4096;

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
    std::unordered_map<std::uint32_t, SymbolCell> known;  // by pattern

    // Asks chafa what it makes of each of the patterns, into known.
    void learn(const std::vector<std::uint32_t>& patterns, SymbolGrid parts);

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
// a cell's symbol and colours follow from its 2 x 2 (sextants: 2 x 3) colours alone,
// wherever on a canvas it stands: chafa sees each pattern once, a batch of them a canvas
// row, whatever the terminal's size, and never again for later pictures. Each part
// becomes a block of chafa's own 8 x 8 grid of a cell (4 x 4 for a quadrant), so chafa
// does not resample.
void SymbolArt::Canvas::learn(const std::vector<std::uint32_t>& patterns, SymbolGrid parts) {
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
                std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                pixel[0] = rgb.r;
                pixel[1] = rgb.g;
                pixel[2] = rgb.b;
                pixel[3] = 0xFF;
            }
        }
        chafa.chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), width,
                                           chafa_cell_px, width * 4);
        for (std::size_t cell = 0; cell < count; ++cell) {
            gint foreground = 0;
            gint background = 0;
            const int x = static_cast<int>(cell);
            chafa.chafa_canvas_get_colors_at(canvas, x, 0, &foreground, &background);
            SymbolCell out;
            out.ch = chafa.chafa_canvas_get_char_at(canvas, x, 0);
            out.foreground = nearest_pc_colour(foreground);
            out.background = nearest_pc_colour(background);
            // chafa leaves whatever it had in the colour a cell does not show; one value
            // keeps runs of such cells in one colour pair.
            if (out.ch == U' ') out.foreground = out.background;
            if (out.ch == U'\u2588') out.background = out.foreground;
            known[patterns[first + cell]] = out;
        }
    }
}

// The cells hold their patterns first, each in its character, then what chafa made of
// them: the picture is scaled a cell row at a time, and nothing the size of the screen
// is made besides the cells.
SymbolPicture SymbolArt::draw(const Framebuffer& picture, int columns, int rows, SymbolSet symbols) {
    SymbolPicture art;
    if (columns < 1 || rows < 1 || picture.width_px < 1 || picture.height_px < 1) return art;
    if (!canvas_ || canvas_->symbols != symbols) canvas_ = std::make_unique<Canvas>(symbols);
    if (canvas_->canvas == nullptr) return art;  // no chafa: nothing drawn
    const SymbolGrid parts = symbol_grid(symbols);
    const int grid_width = columns * parts.columns_px;
    const PictureScaler scaler(picture, grid_width, rows * parts.rows_px);
    if (canvas_->known.size() > known_patterns_kept) canvas_->known.clear();

    art.columns = columns;
    art.rows = rows;
    art.cells.resize(static_cast<std::size_t>(columns) * rows);
    std::vector<std::uint8_t> lines(static_cast<std::size_t>(grid_width) * parts.rows_px);
    // Neighbouring cells mostly share their pattern.
    std::uint32_t last_key = 0;
    std::vector<std::uint32_t> unknown;
    for (int row = 0; row < rows; ++row) {
        for (int line = 0; line < parts.rows_px; ++line)
            scaler.row(row * parts.rows_px + line, &lines[static_cast<std::size_t>(line) * grid_width]);
        SymbolCell* cells = &art.cells[static_cast<std::size_t>(row) * columns];
        for (int column = 0; column < columns; ++column) {
            std::uint32_t key = 0;
            for (int q = 0; q < parts.columns_px * parts.rows_px; ++q) {
                const std::uint8_t colour =
                    lines[static_cast<std::size_t>(q / parts.columns_px) * grid_width +
                          column * parts.columns_px + q % parts.columns_px];
                key |= static_cast<std::uint32_t>(colour % vpc::palette.size()) << (4 * q);
            }
            cells[column].ch = key;
            if (key == last_key && (row > 0 || column > 0)) continue;
            last_key = key;
            if (canvas_->known.try_emplace(key).second) unknown.push_back(key);
        }
    }
    canvas_->learn(unknown, parts);

    last_key = art.cells[0].ch;
    SymbolCell last = canvas_->known.at(last_key);
    for (SymbolCell& cell : art.cells) {
        if (cell.ch != last_key) {
            last_key = cell.ch;
            last = canvas_->known.at(last_key);
        }
        cell = last;
    }
    return art;
}

SymbolPicture symbol_picture(const Framebuffer& picture, int columns, int rows, SymbolSet symbols) {
    return SymbolArt().draw(picture, columns, rows, symbols);
}

}  // namespace pictures
