// The graphics driver file: a valid file gives modes within the format's ranges, an
// invalid one a reason fit for a terminal (printable ASCII only, one line).
#include <set>
#include <string_view>

#include "fuzz_check.h"
#include "platform/graphics_device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vpc::DriverFileResult result = vpc::parse_driver_file(text);
    FUZZ_CHECK(result.modes.has_value() == result.error.empty());
    for (const char c : result.error) FUZZ_CHECK(c >= 0x20 && c < 0x7F);
    if (result.modes) {
        FUZZ_CHECK(!result.modes->empty());
        std::set<int> numbers;
        for (const vpc::GraphicsMode& mode : *result.modes) {
            FUZZ_CHECK(mode.number >= 0 && mode.number <= 32767 && numbers.insert(mode.number).second);
            FUZZ_CHECK(mode.width_px >= 1 && mode.width_px <= 4096 && mode.height_px >= 1 &&
                       mode.height_px <= 4096);
            FUZZ_CHECK(mode.colours == 16 && mode.x_aspect >= 1 && mode.x_aspect <= 32767);
        }
    }
    return 0;
}
