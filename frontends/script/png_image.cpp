/*
 * Converts between 16-colour framebuffers and PNG files through libpng. On the way out, packed_of
 * squeezes two pixels into a byte, png_of encodes the packed rows into a string, and write_png
 * hands that string to host::replace_file. On the way back, read_png has decode expand the file to
 * RGB and then looks each pixel up in the palette. A libpng error jumps back into encode or
 * decode, which return false, and the callers turn that into an empty optional.
 */
#include "frontends/script/png_image.h"

#include <png.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/palette.h"

namespace frontends::script {
namespace {

using vpc::palette;

// libpng reports errors by longjmp; quietly, so a failed dump is just a false.
void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_png_warning(png_structp, png_const_charp) {}

// Owns read_png's stdio handle and closes it on each way out. A failed fopen leaves it null, which
// the caller has to test; copying is barred because two owners would close the same handle twice.
class File {
public:
    File(const std::filesystem::path& path, const char* mode) : file_(std::fopen(path.c_str(), mode)) {}
    ~File() {
        if (file_) std::fclose(file_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    std::FILE* get() const { return file_; }

private:
    std::FILE* file_;
};

// libpng delivers the image in pieces, so they are appended to the string that encode registered
// with png_set_write_fn.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    // libpng's frames are C code, which a C++ exception must not unwind through.
    try {
        out->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

// Given a null flush function libpng would use its own, which takes the io pointer for a FILE*;
// here it points to a string.
void flush_nothing(png_structp) {}

// The setjmp frames hold no C++ object that a longjmp would skip the destructor of:
// everything lives in the callers.
bool encode(std::string& out, const PackedPicture& picture, std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 when first called and non-zero when on_png_error jumps back, so this branch
    // cleans up after any later libpng failure. With no info struct the test stops before setjmp,
    // and the destroy call accepts the null.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append_bytes, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width_px),
                 static_cast<png_uint_32>(picture.height_px), 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Entry i of the PNG palette is colour number i, so the packed nibbles go out unchanged. Four
    // bits a pixel can address 16 entries at most.
    png_color colours[palette.size()];
    for (std::size_t i = 0; i < palette.size(); ++i) colours[i] = {palette[i].r, palette[i].g, palette[i].b};
    png_set_PLTE(png, info, colours, static_cast<int>(palette.size()));
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool decode(std::FILE* file, std::vector<std::uint8_t>& rgb, std::vector<png_bytep>& rows, png_uint_32& width,
            png_uint_32& height) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    // Whatever the file holds, deliver 8-bit RGB.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    // Has to follow the conversions above and precede png_get_rowbytes, which otherwise reports
    // the row size of the file's own format.
    png_read_update_info(png, info);
    // The row size proves that the conversions really gave three bytes a pixel, as the row
    // pointers below assume. The limits hold the buffer to 4096 * 4096 * 3 bytes, about 50
    // million, whatever size the header claims. The jump lands in the setjmp branch above.
    if (width > 4096 || height > 4096 || png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 3)
        png_longjmp(png, 1);
    rgb.resize(static_cast<std::size_t>(width) * height * 3);
    rows.resize(height);
    // The pointers are taken after rgb has its final size, since a resize may move its storage.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = rgb.data() + static_cast<std::size_t>(y) * width * 3;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

namespace {

// Eight colour numbers, the first in the lowest byte, as four bytes of two pixels each:
// the left pixel of a pair shifted up into the high nibble of its own byte, the right
// one brought down beside it, then the even bytes gathered. Every pixel below 16, so no
// nibble spills into the next byte.
std::uint32_t pack_eight(std::uint64_t pixels) {
    // With pixels 1 to 8, the first in the lowest byte, this leaves 0x0078005600340012: pixels 1
    // and 2 share byte 0, 3 and 4 share byte 2.
    std::uint64_t pairs = ((pixels << 4) | (pixels >> 8)) & 0x00FF00FF00FF00FFull;
    // Closes the gaps within each half, giving 0x0000785600003412; the last step gives 0x78563412,
    // which a little-endian machine stores as 12 34 56 78.
    pairs = (pairs | (pairs >> 8)) & 0x0000FFFF0000FFFFull;
    return static_cast<std::uint32_t>(pairs | (pairs >> 16));
}

}  // namespace

// libpng's own packing makes the same bytes a bit at a time, and the main thread packs
// each screen a key meets: eight pixels at a time here.
std::optional<PackedPicture> packed_of(const vpc::Framebuffer& framebuffer) {
    // The signs are tested before the casts, which would turn a negative size into a huge one. The
    // exact pixel count keeps the raw pointers below within the buffer.
    if (framebuffer.width_px <= 0 || framebuffer.height_px <= 0 ||
        framebuffer.pixels.size() != static_cast<std::size_t>(framebuffer.width_px) * framebuffer.height_px)
        return std::nullopt;
    const auto width = static_cast<std::size_t>(framebuffer.width_px);
    // Rounded up, so an odd last pixel gets a byte of its own: 13 pixels take 7 bytes.
    const std::size_t row_bytes = (width + 1) / 2;
    PackedPicture picture{framebuffer.width_px, framebuffer.height_px, {}};
    picture.rows.resize(row_bytes * static_cast<std::size_t>(framebuffer.height_px));
    const std::uint8_t* in = framebuffer.pixels.data();
    std::uint8_t* out = picture.rows.data();
    // Gathers the bits of each pixel, so that one test after the loops replaces a test per pixel.
    std::uint64_t seen = 0;
    for (int y = 0; y < framebuffer.height_px; ++y, in += width, out += row_bytes) {
        std::size_t x = 0;
        // pack_eight relies on the first pixel being the lowest byte of the loaded word. On other
        // machines the pair loop below does the whole row, with the same bytes as result.
        if constexpr (std::endian::native == std::endian::little) {
            for (; x + 8 <= width; x += 8) {
                std::uint64_t eight;
                std::memcpy(&eight, in + x, sizeof eight);
                seen |= eight;
                const std::uint32_t four = pack_eight(eight);
                std::memcpy(out + x / 2, &four, sizeof four);
            }
        }
        // x is a multiple of 8 here, so x / 2 is the next free byte. Of 13 pixels, the loop above
        // takes 8, this one 4, and the last goes alone into a high nibble.
        for (; x + 2 <= width; x += 2) {
            seen |= in[x] | in[x + 1];
            out[x / 2] = static_cast<std::uint8_t>(in[x] << 4 | in[x + 1]);
        }
        if (x < width) {
            seen |= in[x];
            out[x / 2] = static_cast<std::uint8_t>(in[x] << 4);
        }
    }
    // A pixel of 16 or more sets a bit in some high nibble and may have spilled into its
    // neighbour, so the whole picture is discarded.
    if ((seen & 0xF0F0F0F0F0F0F0F0ull) != 0) return std::nullopt;
    return picture;
}

std::optional<std::string> png_of(const PackedPicture& picture) {
    const std::size_t row_bytes = (static_cast<std::size_t>(picture.width_px) + 1) / 2;
    // encode trusts the row pointers, so the rows must hold exactly what the dimensions promise.
    if (picture.width_px <= 0 || picture.height_px <= 0 ||
        picture.rows.size() != row_bytes * static_cast<std::size_t>(picture.height_px))
        return std::nullopt;
    // libpng only reads through the row pointers here.
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height_px));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = const_cast<png_bytep>(picture.rows.data() + y * row_bytes);
    std::string out;
    if (!encode(out, picture, rows)) return std::nullopt;
    return out;
}

std::optional<std::string> png_of(const vpc::Framebuffer& framebuffer) {
    const std::optional<PackedPicture> picture = packed_of(framebuffer);
    if (!picture) return std::nullopt;
    return png_of(*picture);
}

host::FileWrite write_png(const std::filesystem::path& path, const vpc::Framebuffer& framebuffer,
                          bool durable) {
    return write_png(path, png_of(framebuffer), durable);
}

host::FileWrite write_png(const std::filesystem::path& path, const std::optional<std::string>& png,
                          bool durable) {
    // Returns before the path is touched, so a file already there stays as it was.
    if (!png) return {false, "cannot write " + path.string() + ": the picture is no 16-colour screen"};
    return host::replace_file(path, *png, {.durable = durable});
}

// Accepts a picture whose colours all match palette entries exactly; a single other colour makes
// the result empty, as does a file that cannot be opened or decoded.
std::optional<vpc::Framebuffer> read_png(const std::filesystem::path& path) {
    File file(path, "rb");
    if (!file.get()) return std::nullopt;
    std::vector<std::uint8_t> rgb;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    if (!decode(file.get(), rgb, rows, width, height)) return std::nullopt;

    vpc::Framebuffer framebuffer;
    framebuffer.width_px = static_cast<int>(width);
    framebuffer.height_px = static_cast<int>(height);
    framebuffer.pixels.resize(static_cast<std::size_t>(width) * height);
    // decode packs rows without gaps, so pixel i starts at byte 3 * i: pixel 5 is bytes 15, 16 and
    // 17.
    for (std::size_t i = 0; i < framebuffer.pixels.size(); ++i) {
        const vpc::Rgb pixel{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]};
        // Should two palette entries be equal, the lower number wins, so a picture using the
        // higher one would read back with different numbers but the same look.
        std::size_t colour = 0;
        while (colour < palette.size() && !(palette[colour].r == pixel.r && palette[colour].g == pixel.g &&
                                            palette[colour].b == pixel.b))
            ++colour;
        if (colour == palette.size()) return std::nullopt;
        framebuffer.pixels[i] = static_cast<std::uint8_t>(colour);
    }
    return framebuffer;
}

}  // namespace frontends::script
