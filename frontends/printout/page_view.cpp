#include "frontends/printout/page_view.h"

#include <algorithm>

#include "pictures/images.h"

namespace frontends::printout {

namespace {

// The colour numbers of the picture: the PC's black and white.
constexpr std::uint8_t paper = 15;
constexpr std::uint8_t toner = 0;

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
    const frontends::tty::PictureFit fit = frontends::tty::fit_above_a_line(terminal, 8.5, 11.0);
    if (terminal.kind != frontends::tty::ImageKind::symbols)
        return frontends::tty::picture_bytes(page_picture(page, fit.width_px, fit.height_px), {}, terminal,
                                             fit, number);
    const auto grid = pictures::symbol_grid(terminal.symbols);
    return frontends::tty::picture_bytes(
        page_picture(page, fit.columns * grid.columns_px, fit.rows * grid.rows_px), {}, terminal, fit,
        number);
}

std::string page_line(std::size_t page, std::size_t pages, int dpi, frontends::tty::ImageKind kind,
                      bool last) {
    std::string line = "page " + std::to_string(page) + " of " + std::to_string(pages) + " (" +
                       std::to_string(dpi) + " dpi)";
    if (!last) return line + ": a key for the next, q or Escape ends";
    if (kind == frontends::tty::ImageKind::symbols)
        line += "; symbol art: --png DIR or --pdf FILE gives a sharp page";
    return line;
}

}  // namespace frontends::printout
