#pragma once
// A rectangle of pixels as text art, one line per row, so that a wrong pixel reads
// plainly in a failure message. Outside the framebuffer '?'.
#include <string>

#include "platform/display.h"

namespace test_support {

enum class ArtStyle {
    colours,  // '.' for colour 0, else the colour's hex digit
    lit,      // '.' for colour 0, '#' for any other
};

std::string pixel_art(const vpc::Framebuffer& framebuffer, int x, int y, int width, int height,
                      ArtStyle style = ArtStyle::colours);

// The whole framebuffer.
std::string pixel_art(const vpc::Framebuffer& framebuffer, ArtStyle style = ArtStyle::colours);

}  // namespace test_support
