#pragma once
// Glyphs by code page 437 code, converted at build time from the console fonts: one byte
// per glyph row, the most significant bit the leftmost pixel.
#include <array>
#include <cstdint>

namespace vpc {

extern const std::array<std::array<std::uint8_t, 8>, 256> font_8x8;
extern const std::array<std::array<std::uint8_t, 16>, 256> font_8x16;

}  // namespace vpc
