#pragma once
// A printout page as a terminal shows pictures: the page's dots scaled keeping one-dot
// lines, black on white paper, as a sixel image, a kitty image or symbol art. Pure: the
// bytes to write come back; the terminal's size and kind are arguments.
#include <string>

#include "frontends/tty/image_kind.h"
#include "platform/display.h"
#include "printing/paper/printout.h"

namespace frontends::printout {

// The page as a picture of PC colours, width_px x height_px: white paper (15), black
// toner (0). A picture pixel is black when any dot it covers is.
vpc::Framebuffer page_picture(const printing::Bitmap& page, int width_px, int height_px);

struct Terminal {
    frontends::tty::ImageKind kind = frontends::tty::ImageKind::symbols;
    pictures::SymbolSet symbols = pictures::SymbolSet::unicode_blocks;
    int columns = 80;
    int rows = 24;
    vpc::PixelSize cell_px{8, 16};  // one cell's pixels
};

// The page at US Letter's shape, as large as fits in the terminal's width and its height
// less a row, then a newline: the next page or the prompt comes below it.
// number tells pages apart (kitty keeps an image per number).
std::string page_bytes(const printing::Bitmap& page, const Terminal& terminal, int number = 1);

}  // namespace frontends::printout
