/*
 * Encodes a one-bit page bitmap as a grayscale PNG in memory through libpng. page_png inverts the
 * dots and sets up row pointers, then encode writes the image while append collects the output in
 * the caller's string.
 */
#include <png.h>

#include <cmath>

#include "printing/writers/page_files.h"

namespace printing {

namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// With a null callback libpng would fall back to its stdio flush, which takes the io pointer for a
// FILE.
void no_flush(png_structp) {}

// The setjmp frame holds no C++ object a longjmp would skip the destructor of: the
// inverted rows and the bytes live in the caller.
bool encode(const Bitmap& page, const std::vector<png_bytep>& rows, std::string& bytes) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // A libpng error in any later call jumps back here; bytes may then hold a partial image, which
    // page_png drops.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, append, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(page.width_px), static_cast<png_uint_32>(page.height_px),
                 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Dots per inch to dots per metre: 300 dpi gives 11811.
    const auto per_metre = static_cast<png_uint_32>(std::lround(page.dpi / 0.0254));
    png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::optional<std::string> page_png(const Bitmap& page) {
    if (page.width_px < 1 || page.height_px < 1) return std::nullopt;
    // Grey level 1 is white: the paper. A dot is toner, black.
    std::vector<png_byte> inverted(page.dots.size());
    // The cast keeps the low byte of the promoted int: 0xF0 becomes 0x0F.
    for (std::size_t i = 0; i < inverted.size(); ++i) inverted[i] = static_cast<png_byte>(~page.dots[i]);
    std::vector<png_bytep> rows(static_cast<std::size_t>(page.height_px));
    // The pointers lead into inverted, which must not be resized before encode returns.
    for (int y = 0; y < page.height_px; ++y)
        rows[y] = inverted.data() + static_cast<std::size_t>(y) * page.stride();
    std::string bytes;
    if (!encode(page, rows, bytes)) return std::nullopt;
    return bytes;
}

}  // namespace printing
