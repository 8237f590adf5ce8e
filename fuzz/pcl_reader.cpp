// The PCL decoder and the printout renderer on any stream: the decoder in both modes, the
// renderer with a few pages at most; pages it renders are whole bitmaps on the paper.
#include <string_view>

#include "fuzz_check.h"
#include "printing/paper/pcl_decoder.h"
#include "printing/paper/printout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view stream(reinterpret_cast<const char*>(data), size);
    for (const auto mode : {printing::Mode::strict, printing::Mode::lenient}) printing::decode(stream, mode);
    printing::Limits limits;
    limits.max_pages = 3;
    limits.max_notes = 10;
    const printing::Rendered rendered = printing::render(stream, limits);
    FUZZ_CHECK(rendered.pages.size() <= limits.max_pages);
    FUZZ_CHECK(rendered.notes.size() <= limits.max_notes);
    FUZZ_CHECK(rendered.ok() || rendered.error_offset <= size);
    for (const printing::Page& page : rendered.pages) {
        const printing::Bitmap& bitmap = page.bitmap;
        FUZZ_CHECK(bitmap.width_px >= 0 && bitmap.height_px >= 0);
        FUZZ_CHECK(bitmap.dots.size() == static_cast<std::size_t>(bitmap.stride()) * bitmap.height_px);
        FUZZ_CHECK(page.offset <= size);
    }
    return 0;
}
