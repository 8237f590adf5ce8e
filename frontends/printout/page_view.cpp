#include "frontends/printout/page_view.h"

#include <algorithm>

#include "pictures/images.h"

namespace frontends::printout {

namespace {

// The colour numbers of the picture: the PC's black and white.
constexpr std::uint8_t paper = 15;
constexpr std::uint8_t toner = 0;

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// Black and white in the eight ANSI colours every terminal has.
std::string colour_sequence(std::uint8_t foreground, std::uint8_t background) {
    return std::string("\x1b[") + (foreground == toner ? "30" : "97") + ";" +
           (background == toner ? "40" : "107") + "m";
}

std::string symbol_text(const pictures::SymbolPicture& art) {
    std::string out;
    for (int row = 0; row < art.rows; ++row) {
        std::string shown;
        for (int column = 0; column < art.columns; ++column) {
            const auto& cell = art.at(column, row);
            const std::string colours = colour_sequence(cell.foreground, cell.background);
            if (colours != shown) out += colours;
            shown = colours;
            append_utf8(out, cell.ch);
        }
        out += "\x1b[0m\n";
    }
    return out;
}

}  // namespace

// The terminal image code keeps one-pixel lines of any colour but the background, 0:
// so the dots are drawn in a colour of their own first, and paper and toner take their
// places once the picture has its size.
vpc::Framebuffer page_picture(const printing::Bitmap& page, int width_px, int height_px) {
    vpc::Framebuffer dots;
    dots.width_px = page.width_px;
    dots.height_px = page.height_px;
    dots.pixels.resize(static_cast<std::size_t>(page.width_px) * page.height_px, 0);
    for (int y = 0; y < page.height_px; ++y)
        for (int x = 0; x < page.width_px; ++x)
            if (page.at(x, y)) dots.pixels[static_cast<std::size_t>(y) * page.width_px + x] = 1;
    vpc::Framebuffer picture = pictures::scale_picture(dots, width_px, height_px);
    for (auto& pixel : picture.pixels) pixel = pixel != 0 ? toner : paper;
    return picture;
}

std::string page_bytes(const printing::Bitmap& page, const Terminal& terminal, int number) {
    using frontends::tty::ImageKind;
    const int columns = std::max(terminal.columns, 1);
    const int rows = std::max(terminal.rows - 1, 1);
    const int cell_w = std::max(terminal.cell_px.width_px, 1);
    const int cell_h = std::max(terminal.cell_px.height_px, 1);
    // The paper's shape, 8.5 by 11, in the terminal's pixels.
    double width = columns * cell_w;
    double height = width * 11.0 / 8.5;
    if (height > rows * cell_h) {
        height = rows * cell_h;
        width = height * 8.5 / 11.0;
    }
    const int fit_columns = std::clamp(static_cast<int>(width / cell_w + 0.5), 1, columns);
    const int fit_rows = std::clamp(static_cast<int>(height / cell_h + 0.5), 1, rows);
    switch (terminal.kind) {
        case ImageKind::sixel:
            return pictures::sixel_image(
                       page_picture(page, std::max(int(width), 1), std::max(int(height), 1))) +
                   "\n";
        case ImageKind::kitty: {
            std::string out = pictures::kitty_image(
                page_picture(page, std::max(int(width), 1), std::max(int(height), 1)), fit_columns, fit_rows);
            // The front end's one image is number 1, each new one taking its place; the
            // pages of a printout stand one below the other, each its own.
            if (const auto id = out.find("i=1,"); id != std::string::npos)
                out.replace(id, 4, "i=" + std::to_string(number) + ",");
            // The image is placed at the cursor and the cursor stays there: the rows it
            // covers are left below it.
            return out + std::string(static_cast<std::size_t>(fit_rows), '\n');
        }
        case ImageKind::symbols: {
            const auto grid = pictures::symbol_grid(terminal.symbols);
            const vpc::Framebuffer picture =
                page_picture(page, fit_columns * grid.columns_px, fit_rows * grid.rows_px);
            return symbol_text(pictures::symbol_picture(picture, fit_columns, fit_rows, terminal.symbols));
        }
    }
    return {};
}

}  // namespace frontends::printout
