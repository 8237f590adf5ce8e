#pragma once
// The framebuffer as a PNG through the 16-colour palette, and back: reading maps each
// pixel's colour to its colour number again, so a test compares numbers, not RGB.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/whole_file.h"
#include "platform/display.h"

namespace frontends::script {

// A framebuffer's pixels two a byte, the left one in the high nibble, as the PNG's
// 4-bit rows hold them: half the bytes of a copy, and what the encoder takes.
struct PackedPicture {
    int width_px = 0;
    int height_px = 0;
    std::vector<std::uint8_t> rows;  // (width_px + 1) / 2 bytes a row
};
// Empty when a pixel is not a colour 0 to 15.
std::optional<PackedPicture> packed_of(const vpc::Framebuffer& framebuffer);

// The PNG's bytes; empty when a pixel is not a colour 0 to 15.
std::optional<std::string> png_of(const vpc::Framebuffer& framebuffer);
std::optional<std::string> png_of(const PackedPicture& picture);

// Put in place whole (durable: synced, for a batch's outputs); not written, with the
// reason, when the file cannot be written or a pixel is not a colour 0 to 15.
host::FileWrite write_png(const std::filesystem::path& path, const vpc::Framebuffer& framebuffer,
                          bool durable = false);
// The same for bytes png_of made earlier (empty: the picture was refused).
host::FileWrite write_png(const std::filesystem::path& path, const std::optional<std::string>& png,
                          bool durable = false);

// Any PNG libpng reads (palette, grey or RGB, with or without alpha, 8 or 16 bits)
// whose every pixel is one of the 16 colours; otherwise empty.
std::optional<vpc::Framebuffer> read_png(const std::filesystem::path& path);

}  // namespace frontends::script
