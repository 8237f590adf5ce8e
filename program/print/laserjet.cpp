#include "program/print/laserjet.h"

#include <cstdint>

#include "platform/graphics.h"
#include "platform/printer.h"

// The page set-up is ours to choose; the positions below are decipoints on a portrait
// letter or A4 page, so the job says so rather than trusting the printer's panel:
//   ESC E     reset, so no margins, fonts or raster state of an earlier job carry over
//   ESC &l1H  paper source 1, the main tray
//   ESC &l0O  portrait orientation
// After the form feed the same three are sent the other way round, portrait and main
// tray first and the reset last, which leaves the printer as the next job expects it.
void LJ_Graphic() {
    const std::int16_t maxX = static_cast<std::int16_t>(getmaxx());
    const std::int16_t maxY = static_cast<std::int16_t>(getmaxy());

    int xasp = 0;
    int yasp = 0;
    getaspectratio(&xasp, &yasp);
    const std::int16_t xaspect = static_cast<std::int16_t>(xasp);
    const std::int16_t yaspect = static_cast<std::int16_t>(yasp);
    const double ratio = static_cast<double>(xaspect) / static_cast<double>(yaspect);

    // getpixel reads relative to the viewport: take the whole screen, clipping off, so
    // the labels outside the plot frame are printed too.
    setviewport(0, 0, maxX, maxY, 0);

    const double xpos = 690.0;
    double ypos = 500.0;
    // One dot at 100 dpi is 7.2 decipoints; rows of pixels taller than wide stand apart.
    const double prnstep = 7.2 / ratio;

    pc::fprintf(pc::stdprn, "\033E\033&l1H\033&l0O");
    pc::fprintf(pc::stdprn, "\033*p0X\033*p0Y\033*t100R");

    for (std::int16_t line = 0; line <= maxY; ++line) {
        // Field widths never wider than the value, so no padding ever reaches the printer.
        std::int16_t ywidth = 6;
        if (ypos < 1000.0) --ywidth;
        if (ypos < 100.0) --ywidth;
        if (ypos < 10.0) --ywidth;
        pc::fprintf(pc::stdprn, "\033&a%-*.1fh%-*.1fV", 5, xpos, ywidth, ypos);
        ypos = ypos + prnstep;

        // maxX / 8, not the width / 8: the last few pixels of a row are never printed.
        pc::fprintf(pc::stdprn, "\033*r1A\033*b%dW", maxX / 8);
        for (std::int16_t xword = 0; xword < maxX / 8; ++xword) {
            std::uint8_t chr = 0;
            for (std::int16_t pixel = 0; pixel <= 7; ++pixel) {
                chr = static_cast<std::uint8_t>(chr << 1);
                if (getpixel(8 * xword + pixel, line) != 0) chr = static_cast<std::uint8_t>(chr + 1);
            }
            pc::fprintf(pc::stdprn, "%c", chr);
        }
        pc::fprintf(pc::stdprn, "\033*rB");
    }

    pc::fprintf(pc::stdprn, "\f\033&l0O\033&l1H\033E");
}
