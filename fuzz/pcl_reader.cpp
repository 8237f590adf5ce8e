// The PCL decoder and the printout renderer on any stream: the decoder in both modes, the
// renderer with a few pages at most; pages it renders are whole bitmaps on the paper. The
// stream read in pieces (their sizes taken from its first byte) decodes as in one.
#include <algorithm>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "printing/paper/pcl_decoder.h"
#include "printing/paper/printout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view stream(reinterpret_cast<const char*>(data), size);
    for (const auto mode : {printing::Mode::strict, printing::Mode::lenient}) {
        const printing::Decoded whole = printing::decode(stream, mode);
        struct Pieces : printing::Source {
            std::string_view rest;
            std::size_t size = 1;
            std::string_view next() override {
                const std::string_view piece = rest.substr(0, std::min(size, rest.size()));
                rest.remove_prefix(piece.size());
                size = size % 13 + 1;
                return piece;
            }
        } pieces;
        pieces.rest = stream;
        pieces.size = size > 0 ? data[0] % 13 + 1 : 1;
        std::size_t taken = 0;
        const printing::DecodeEnd end = printing::decode_each(pieces, mode, [&](printing::Command&& command) {
            FUZZ_CHECK(taken < whole.commands.size());
            const printing::Command& same = whole.commands[taken++];
            FUZZ_CHECK(command.spelling() == same.spelling() && command.data == same.data &&
                       command.offset == same.offset);
            return true;
        });
        FUZZ_CHECK(taken == whole.commands.size());
        FUZZ_CHECK(end.error == whole.error && end.error_offset == whole.error_offset);
    }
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
