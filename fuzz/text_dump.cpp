// The text dump reader on any file: what it reads, written again, reads back the same.
#include <string_view>

#include "frontends/script/text_dump.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto screen = frontends::script::parse_text_dump(text);
    if (!screen) return 0;
    const auto again =
        frontends::script::parse_text_dump(frontends::script::format_text_dump(*screen, nullptr));
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->cells == screen->cells);
    FUZZ_CHECK(again->cursor_column == screen->cursor_column && again->cursor_row == screen->cursor_row);
    FUZZ_CHECK(again->cursor_shape == screen->cursor_shape);
    return 0;
}
