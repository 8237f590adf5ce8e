#pragma once
// A printout page as a terminal shows pictures: the page's dots scaled keeping one-dot
// lines, black on white paper, as a sixel image, a kitty image or symbol art. Pure: the
// bytes to write come back; the terminal's size and kind are arguments.
#include <cstddef>
#include <string>

#include "frontends/tty/terminal_picture.h"
#include "platform/display.h"
#include "printing/paper/printout.h"

namespace frontends::printout {

// The page as a picture of PC colours, width_px x height_px: white paper (15), black
// toner (0). A picture pixel is black when any dot it covers is.
vpc::Framebuffer page_picture(const printing::Bitmap& page, int width_px, int height_px);

using frontends::tty::Terminal;

// The page at US Letter's shape, as large as fits in the terminal's width and its height
// less a row, then a newline: the next page or the prompt comes below it.
// number tells pages apart (kitty keeps an image per number).
std::string page_bytes(const printing::Bitmap& page, const Terminal& terminal, int number = 1);

// The line under page `page` (from 1) of `pages`: which page it is, and while more
// follow, the keys. `last` is the line the viewer ends on, also after q: in symbol art it
// says where a sharp page is to be had.
std::string page_line(std::size_t page, std::size_t pages, int dpi, frontends::tty::ImageKind kind,
                      bool last);

}  // namespace frontends::printout
