#include <cairo-pdf.h>
#include <cairo.h>

#include <array>
#include <bit>
#include <cstring>

#include "host/shared_library.h"
#include "printing/writers/page_files.h"

namespace printing {

namespace {

constexpr double points_per_inch = 72;

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// cairo's one-bit surfaces keep the leftmost pixel in the lowest bit on little-endian
// machines and the highest on big-endian ones; PCL's rows always have it highest. A
// table, as a page is a million bytes.
constexpr std::array<std::uint8_t, 256> cairo_order = [] {
    std::array<std::uint8_t, 256> order{};
    for (int byte = 0; byte < 256; ++byte) {
        std::uint8_t reversed = 0;
        for (int bit = 0; bit < 8; ++bit)
            if ((byte >> bit & 1) != 0) reversed = static_cast<std::uint8_t>(reversed | 0x80u >> bit);
        order[static_cast<std::size_t>(byte)] =
            std::endian::native == std::endian::big ? static_cast<std::uint8_t>(byte) : reversed;
    }
    return order;
}();

// The functions of cairo used here, from the library opened at the first PDF.
struct Cairo {
    host::SharedLibrary library{"libcairo.so.2"};
    HOST_LIBRARY_FUNCTION(library, cairo_create);
    HOST_LIBRARY_FUNCTION(library, cairo_destroy);
    HOST_LIBRARY_FUNCTION(library, cairo_image_surface_create);
    HOST_LIBRARY_FUNCTION(library, cairo_image_surface_get_data);
    HOST_LIBRARY_FUNCTION(library, cairo_image_surface_get_stride);
    HOST_LIBRARY_FUNCTION(library, cairo_mask);
    HOST_LIBRARY_FUNCTION(library, cairo_pattern_create_for_surface);
    HOST_LIBRARY_FUNCTION(library, cairo_pattern_destroy);
    HOST_LIBRARY_FUNCTION(library, cairo_pattern_set_filter);
    HOST_LIBRARY_FUNCTION(library, cairo_pdf_surface_set_metadata);
    HOST_LIBRARY_FUNCTION(library, cairo_pdf_surface_create_for_stream);
    HOST_LIBRARY_FUNCTION(library, cairo_restore);
    HOST_LIBRARY_FUNCTION(library, cairo_save);
    HOST_LIBRARY_FUNCTION(library, cairo_scale);
    HOST_LIBRARY_FUNCTION(library, cairo_set_source_rgb);
    HOST_LIBRARY_FUNCTION(library, cairo_show_page);
    HOST_LIBRARY_FUNCTION(library, cairo_status);
    HOST_LIBRARY_FUNCTION(library, cairo_surface_destroy);
    HOST_LIBRARY_FUNCTION(library, cairo_surface_finish);
    HOST_LIBRARY_FUNCTION(library, cairo_surface_flush);
    HOST_LIBRARY_FUNCTION(library, cairo_surface_mark_dirty);
    HOST_LIBRARY_FUNCTION(library, cairo_surface_status);
};

// The page's dots as a stencil: toner where a bit is set, the paper left as it is.
bool draw_page(Cairo& cairo, cairo_t* cr, const Bitmap& page) {
    cairo_surface_t* mask = cairo.cairo_image_surface_create(CAIRO_FORMAT_A1, page.width_px, page.height_px);
    if (cairo.cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo.cairo_surface_destroy(mask);
        return false;
    }
    cairo.cairo_surface_flush(mask);
    unsigned char* data = cairo.cairo_image_surface_get_data(mask);
    const int stride = cairo.cairo_image_surface_get_stride(mask);
    for (int y = 0; y < page.height_px; ++y) {
        unsigned char* row = data + static_cast<std::size_t>(y) * stride;
        std::memset(row, 0, static_cast<std::size_t>(stride));
        const std::uint8_t* source = page.dots.data() + static_cast<std::size_t>(y) * page.stride();
        for (int i = 0; i < page.stride(); ++i) row[i] = cairo_order[source[i]];
    }
    cairo.cairo_surface_mark_dirty(mask);

    cairo.cairo_save(cr);
    cairo.cairo_scale(cr, points_per_inch / page.dpi, points_per_inch / page.dpi);
    cairo_pattern_t* pattern = cairo.cairo_pattern_create_for_surface(mask);
    cairo.cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo.cairo_set_source_rgb(cr, 0, 0, 0);
    cairo.cairo_mask(cr, pattern);
    cairo.cairo_pattern_destroy(pattern);
    cairo.cairo_restore(cr);
    cairo.cairo_surface_destroy(mask);
    return cairo.cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

void load_pdf_library() noexcept {
    // Loaded once, it stays (host::SharedLibrary): the next one opened is found at once.
    const Cairo cairo;
}

std::optional<std::string> pages_pdf(const std::vector<const Bitmap*>& pages) {
    Cairo cairo;
    if (!cairo.library.error().empty()) return std::nullopt;
    std::string bytes;
    const double width_pt = paper_width_decipoints / 10.0;
    const double height_pt = paper_height_decipoints / 10.0;
    cairo_surface_t* surface = cairo.cairo_pdf_surface_create_for_stream(append, &bytes, width_pt, height_pt);
    // cairo stamps the time of writing; a date it cannot read leaves the stamp out, so
    // the same pages are the same bytes.
    cairo.cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "");
    cairo_t* cr = cairo.cairo_create(surface);
    bool ok = cairo.cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    for (const Bitmap* page : pages) {
        if (!ok) break;
        if (page->dpi > 0 && page->width_px > 0 && page->height_px > 0) ok = draw_page(cairo, cr, *page);
        cairo.cairo_show_page(cr);
    }
    cairo.cairo_destroy(cr);
    cairo.cairo_surface_finish(surface);
    ok = ok && cairo.cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo.cairo_surface_destroy(surface);
    if (!ok) return std::nullopt;
    return bytes;
}

}  // namespace printing
