#pragma once
// The framebuffer as a PNG through the 16-colour palette, and back: reading maps each
// pixel's colour to its colour number again, so a test compares numbers, not RGB.
#include <filesystem>
#include <optional>
#include <string>

#include "host/whole_file.h"
#include "platform/display.h"

namespace frontends::script {

// The PNG's bytes; empty when a pixel is not a colour 0 to 15.
std::optional<std::string> png_of(const vpc::Framebuffer& framebuffer);

// Put in place whole (durable: synced, for a batch's outputs); not written, with the
// reason, when the file cannot be written or a pixel is not a colour 0 to 15.
host::FileWrite write_png(const std::filesystem::path& path, const vpc::Framebuffer& framebuffer,
                          bool durable = false);

// Any PNG libpng reads (palette, grey or RGB, with or without alpha, 8 or 16 bits)
// whose every pixel is one of the 16 colours; otherwise empty.
std::optional<vpc::Framebuffer> read_png(const std::filesystem::path& path);

}  // namespace frontends::script
