/*
 * Turns a framebuffer into the escape sequences that make a kitty-protocol terminal show it. The
 * pixels become an indexed PNG in memory, the PNG becomes base64 text, and that text is cut into
 * chunks, each wrapped in its own sequence. A failure inside libpng yields empty PNG bytes rather
 * than an exception.
 */
#include <png.h>

#include <charconv>
#include <string_view>

#include "pictures/images.h"
#include "platform/palette.h"

namespace pictures {

namespace {

void write_to_string(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A palette PNG: line art on one background compresses to a few kilobytes, where raw
// RGB of the same picture is close to a megabyte.
std::string png_of(const Framebuffer& picture) {
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return bytes;
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a nonzero result, so a failure in any
    // later png_ call ends in this cleanup and an empty string, and the partly written bytes are
    // dropped.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, write_to_string, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width_px),
                 static_cast<png_uint_32>(picture.height_px), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    // All 256 entries are filled, wrapping round the palette, so whatever byte a pixel holds is a
    // valid index into the PNG's palette.
    for (int i = 0; i < 256; ++i) {
        const vpc::Rgb rgb = vpc::palette[static_cast<std::size_t>(i) % vpc::palette.size()];
        colours[i] = {rgb.r, rgb.g, rgb.b};
    }
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int y = 0; y < picture.height_px; ++y)
        png_write_row(png,
                      const_cast<png_bytep>(&picture.pixels[static_cast<std::size_t>(y) * picture.width_px]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

std::string base64_of(std::string_view bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to unsigned char keep a byte of 0x80 or more from being sign-extended, which
        // would set the bits of the digits before it.
        const unsigned value = (static_cast<unsigned char>(bytes[i]) << 16) |
                               (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                               static_cast<unsigned char>(bytes[i + 2]);
        out += digits[(value >> 18) & 63];
        out += digits[(value >> 12) & 63];
        out += digits[(value >> 6) & 63];
        out += digits[value & 63];
    }
    // One byte left gives two digits and "==", two give three digits and "=". The single byte 0x4D
    // becomes 0x4D0000, whose top digits are 19 and 16: "TQ==".
    if (i < bytes.size()) {
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += digits[(value >> 18) & 63];
        out += digits[(value >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(value >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The protocol takes at most 4096 bytes of payload in one escape sequence.
constexpr std::size_t chunk_bytes = 4096;

}  // namespace

std::string kitty_image(const Framebuffer& picture, int columns, int rows) {
    const std::string payload = base64_of(png_of(picture));
    std::string out;
    std::size_t offset = 0;
    do {
        // 4096 is a multiple of four, so a cut never splits a base64 group. A payload of 10000
        // characters goes out as 4096, 4096 and 1808, marked m=1, m=1 and m=0.
        const std::string_view chunk = std::string_view(payload).substr(offset, chunk_bytes);
        offset += chunk.size();
        const bool more = offset < payload.size();
        out += "\x1b_G";
        // Only the first chunk starts where the payload does; it alone carries the picture's keys,
        // and the later ones just continue it.
        if (chunk.data() == payload.data()) {
            // C=1: the cursor stays, so the terminal does not scroll below the picture.
            out += "a=T,f=100,i=1,q=2,C=1,c=";
            host::append_number(out, columns);
            out += ",r=";
            host::append_number(out, rows);
            out += ',';
        }
        out += more ? "m=1;" : "m=0;";
        out.append(chunk);
        out += "\x1b\\";
    } while (offset < payload.size());
    return out;
}

std::string kitty_delete() { return "\x1b_Ga=d,d=I,i=1,q=2\x1b\\"; }

}  // namespace pictures
