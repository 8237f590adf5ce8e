#pragma once
// The framebuffer as a PNG through the 16-colour palette, and back: reading maps each
// pixel's colour to its colour number again, so a test compares numbers, not RGB.
#include <filesystem>
#include <optional>

#include "platform/display.h"

namespace frontends::script {

// Fails (false) when the file cannot be written or a pixel is not a colour 0 to 15.
bool write_png(const std::filesystem::path& path, const vpc::Framebuffer& framebuffer);

// Any PNG libpng reads (palette, grey or RGB, with or without alpha, 8 or 16 bits)
// whose every pixel is one of the 16 colours; otherwise empty.
std::optional<vpc::Framebuffer> read_png(const std::filesystem::path& path);

}  // namespace frontends::script
