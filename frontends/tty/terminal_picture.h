#pragma once
// One picture written into the terminal on standard output, as large as fits above a
// line of text: what the terminal can show is asked once (terminal_of), the rest is pure.
// The printout viewer shows its pages so, filtresp-script --show its views.
#include <optional>
#include <span>
#include <string>

#include "frontends/tty/image_kind.h"
#include "platform/display.h"
#include "platform/settings.h"

namespace frontends::tty {

struct Terminal {
    ImageKind kind = ImageKind::symbols;
    pictures::SymbolSet symbols = pictures::SymbolSet::unicode_blocks;
    int columns = 80;
    int rows = 24;
    vpc::PixelSize cell_px{8, 16};  // one cell's pixels
};

// The terminal's answer to the device-attributes question (its parameters), absent when
// standard input and output are not both a terminal or it gave none in half a second.
std::optional<std::string> ask_device_attributes();

// The image kind (the question asked only for FILTRESP_IMAGE=auto), the symbols, the
// size of the terminal on standard output.
Terminal terminal_of(const vpc::Environment& environment, ImageSetting setting);

// Whether standard input and output are both a terminal: a person to page for.
bool at_a_terminal();

// A picture of width:height as large as fits in the terminal's width and its height less
// a row: the cells it covers, and the image's pixels (sixel, kitty).
PictureFit fit_above_a_line(const Terminal& terminal, double width, double height);

// The picture as the terminal's kind shows it, over fit's cells, then the newlines that
// put the cursor below it. Sixel and kitty send picture as it is (drawn at fit's pixel
// size); symbol art scales it to its cells and writes texts as characters where they
// stand. number tells pictures apart (kitty keeps an image per number).
std::string picture_bytes(const vpc::Framebuffer& picture, std::span<const vpc::GraphicsText> texts,
                          const Terminal& terminal, const PictureFit& fit, int number = 1);

}  // namespace frontends::tty
