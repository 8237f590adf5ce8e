#pragma once
// The text screen as a person sees it on a colour monitor: 80x25 cells of 8x16 glyphs,
// 640x400 pixels of colour numbers, ready for write_png. For docs and for looking at a
// text dump as a picture.
#include "platform/display.h"

namespace vpc {

Framebuffer text_picture(const TextScreen& screen);

}  // namespace vpc
