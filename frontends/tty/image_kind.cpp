/*
 * Picks how the graphics screen is drawn on the terminal and how large it comes out. The user's
 * setting is parsed first and then handed to the choice of image kind, which looks at the
 * environment and the terminal's reply only when the setting is automatic. The kind in turn steers
 * the fit, since symbol art is sized in whole cells and the others in pixels. Nothing is kept
 * between calls: each result follows from the arguments alone.
 */
#include "frontends/tty/image_kind.h"

#include "frontends/tty/screen_limits.h"
#include "pictures/images.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace frontends::tty {

namespace {

// An unset variable and one set to nothing both read as empty. The view points into the map, so it
// must not outlive the environment.
std::string_view value_of(const vpc::Environment& environment, const std::string& name) {
    const auto found = environment.find(name);
    return found == environment.end() ? std::string_view{} : std::string_view(found->second);
}

constexpr int screen_aspect_width = 4;
constexpr int screen_aspect_height = 3;

constexpr vpc::PixelSize assumed_cell{8, 16};

constexpr int first_vte_with_sextants = 6200;  // VTE_VERSION of 0.62

// TERM is checked too because ssh passes it on while TMUX and STY normally stay behind.
bool in_multiplexer(const vpc::Environment& environment) {
    const std::string_view term = value_of(environment, "TERM");
    return !value_of(environment, "TMUX").empty() || !value_of(environment, "STY").empty() ||
           term.starts_with("screen") || term.starts_with("tmux");
}

}  // namespace

ImageSettingResult image_setting_from(const vpc::Environment& environment) {
    const std::string_view value = value_of(environment, "FILTRESP_IMAGE");
    if (value.empty() || value == "auto") return {ImageSetting::automatic, {}};
    if (value == "sixel") return {ImageSetting::sixel, {}};
    if (value == "kitty") return {ImageSetting::kitty, {}};
    if (value == "symbols") return {ImageSetting::symbols, {}};
    // Matching is exact, so "Sixel" with a capital ends here as well.
    return {std::nullopt,
            "FILTRESP_IMAGE is '" + std::string(value) + "': use auto, sixel, kitty or symbols"};
}

// Starting at the first semicolon skips the class, so a lone "4" does not count. In "63;1;2;4;6"
// the fields tried are 1, 2 and then 4, which matches.
bool reports_sixel(std::string_view device_attributes) {
    std::size_t start = device_attributes.find(';');
    while (start != std::string_view::npos) {
        const std::size_t end = std::min(device_attributes.find(';', start + 1), device_attributes.size());
        int attribute = 0;
        const auto [next, error] =
            std::from_chars(device_attributes.data() + start + 1, device_attributes.data() + end, attribute);
        // The number must fill its whole field: "14" or "4x" is no match.
        if (error == std::errc{} && next == device_attributes.data() + end && attribute == 4) return true;
        if (end == device_attributes.size()) break;
        start = end;
    }
    return false;
}

ImageKind choose_image_kind(const vpc::Environment& environment, ImageSetting setting,
                            const std::optional<std::string>& device_attributes) {
    // An explicit setting wins even inside a multiplexer; only automatic goes on to the checks
    // below.
    switch (setting) {
        case ImageSetting::sixel: return ImageKind::sixel;
        case ImageSetting::kitty: return ImageKind::kitty;
        case ImageSetting::symbols: return ImageKind::symbols;
        case ImageSetting::automatic: break;
    }
    // A multiplexer answers the query itself and does not pass images through (tmux 3.3
    // drops sixel), so whatever terminal is outside, its panes get symbols.
    const std::string_view term = value_of(environment, "TERM");
    // This comes before the kitty test because a shell inside tmux can inherit KITTY_WINDOW_ID
    // from the terminal outside.
    if (in_multiplexer(environment)) return ImageKind::symbols;
    // Terminals with the kitty protocol say so in the environment; they do not list it
    // among the device attributes.
    if (!value_of(environment, "KITTY_WINDOW_ID").empty() || term == "xterm-kitty" || term == "xterm-ghostty")
        return ImageKind::kitty;
    // With no reply there is no evidence of sixel, and symbols remain.
    if (device_attributes && reports_sixel(*device_attributes)) return ImageKind::sixel;
    return ImageKind::symbols;
}

bool is_linux_console(const vpc::Environment& environment) {
    const std::string_view term = value_of(environment, "TERM");
    return term == "linux" || term.starts_with("linux-");
}

pictures::SymbolSet symbol_set_for(const vpc::Environment& environment) {
    if (is_linux_console(environment)) return pictures::SymbolSet::half_blocks;
    if (in_multiplexer(environment)) return pictures::SymbolSet::unicode_blocks;
    const std::string_view term = value_of(environment, "TERM");
    const std::string_view vte = value_of(environment, "VTE_VERSION");
    int vte_version = 0;
    // A missing or non-numeric version leaves 0, which fails the comparison below.
    std::from_chars(vte.data(), vte.data() + vte.size(), vte_version);
    if (vte_version >= first_vte_with_sextants || !value_of(environment, "KITTY_WINDOW_ID").empty() ||
        term == "xterm-kitty" || term == "foot" || term.starts_with("foot-") ||
        value_of(environment, "TERM_PROGRAM") == "WezTerm")
        return pictures::SymbolSet::sextants;
    return pictures::SymbolSet::unicode_blocks;
}

// Example for symbols at 80 x 24 with no text area and no limit reached: 640 x 384 pixels is wider
// than 4:3, so the width becomes 512 and the picture covers 64 x 24 cells.
PictureFit fit_picture(ImageKind kind, int columns, int rows, vpc::PixelSize text_area) {
    // Keeps the divisions and clamps below from meeting a zero count.
    if (columns < 1 || rows < 1) return {};
    columns = std::min(columns, largest_screen_columns);
    rows = std::min(rows, largest_screen_rows);
    text_area = within_a_screen(text_area);
    const bool known = text_area.width_px > 0 && text_area.height_px > 0;
    const double cell_width = known ? double(text_area.width_px) / columns : assumed_cell.width_px;
    const double cell_height = known ? double(text_area.height_px) / rows : assumed_cell.height_px;
    // A sixel image reaching the bottom row would make the terminal scroll when the
    // cursor moves past it.
    const int usable_rows = kind == ImageKind::sixel && rows > 1 ? rows - 1 : rows;

    double width = columns * cell_width;
    double height = usable_rows * cell_height;
    // Cross-multiplied form of width / height > 4 / 3: the side that is too long is shortened.
    if (width * screen_aspect_height > height * screen_aspect_width)
        width = height * screen_aspect_width / screen_aspect_height;
    else
        height = width * screen_aspect_height / screen_aspect_width;
    // However many cells the terminal claims, the picture is no larger than a screen.
    const double scale = std::min({1.0, largest_screen_px / width, largest_screen_px / height});
    // One factor for both sides keeps the 4:3 shape.
    width *= scale;
    height *= scale;

    PictureFit fit;
    if (kind == ImageKind::symbols) {
        // Symbol art can only fill whole cells, so the size is rounded to cells first and the
        // pixels follow from them.
        fit.columns = std::clamp(int(std::lround(width / cell_width)), 1, columns);
        fit.rows = std::clamp(int(std::lround(height / cell_height)), 1, usable_rows);
        fit.width_px = fit.columns * pictures::symbol_grid_px;
        fit.height_px = fit.rows * pictures::symbol_grid_px;
        return fit;
    }
    // Here pixels lead, and a partly covered cell counts as covered: sixel at 80 x 24 with 8 x 16
    // cells gives 490 x 368 pixels, so 62 columns and 23 rows.
    fit.width_px = std::max(int(width), 1);
    fit.height_px = std::max(int(height), 1);
    fit.columns = std::clamp(int(std::ceil(fit.width_px / cell_width)), 1, columns);
    fit.rows = std::clamp(int(std::ceil(fit.height_px / cell_height)), 1, usable_rows);
    return fit;
}

}  // namespace frontends::tty
