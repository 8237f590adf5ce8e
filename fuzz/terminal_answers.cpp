// The terminal's answers to the program's questions (device attributes, the text area's
// pixel size), as a hostile terminal may give them, and what is decided from them: the
// image kind and where the picture goes, which must stay within a real screen.
#include <fuzzer/FuzzedDataProvider.h>

#include "frontends/tty/image_kind.h"
#include "frontends/tty/key_decoder.h"
#include "frontends/tty/screen_limits.h"
#include "fuzz_check.h"

using namespace frontends::tty;

// Draws the grid, image kind, window size and TERM from the input, then feeds the remaining bytes
// to one KeyDecoder in a single call. What the decoder recognised goes on to the image kind choice
// and to fit_picture, whose result is checked for the drawn window size and for the decoded one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Starting at -1 also reaches the no-screen case below, for columns and rows alike.
    const int columns = input.ConsumeIntegralInRange(-1, 70000);
    const int rows = input.ConsumeIntegralInRange(-1, 70000);
    const auto kind = input.PickValueInArray({ImageKind::sixel, ImageKind::kitty, ImageKind::symbols});
    const vpc::PixelSize window_px{input.ConsumeIntegralInRange(0, 65535),
                                   input.ConsumeIntegralInRange(0, 65535)};
    vpc::Environment environment{
        {"TERM", input.PickValueInArray({"xterm", "xterm-kitty", "tmux-256color", "linux"})}};

    KeyDecoder decoder;
    const vpc::KeyBytes keys = decoder.feed(input.ConsumeRemainingBytesAsString(), 0);
    for (const int key : keys) FUZZ_CHECK(key >= 0 && key <= 255);
    // The results of this call and the next are dropped: here they only have to return.
    if (decoder.device_attributes()) reports_sixel(*decoder.device_attributes());
    choose_image_kind(environment, ImageSetting::automatic, decoder.device_attributes());

    // Without a decoded text area, a default PixelSize stands in as the second one.
    for (const vpc::PixelSize area : {window_px, decoder.text_area().value_or(vpc::PixelSize{})}) {
        FUZZ_CHECK(area.width_px >= 0 && area.height_px >= 0);
        const PictureFit fit = fit_picture(kind, columns, rows, area);
        if (columns < 1 || rows < 1) {
            // With, say, -1 columns and 24 rows, the fit must equal a default PictureFit.
            FUZZ_CHECK(fit == PictureFit{});
            continue;
        }
        // The lower bound of 1 must hold even for a window of 0 by 0 pixels.
        FUZZ_CHECK(fit.columns >= 1 && fit.columns <= std::min(columns, largest_screen_columns));
        FUZZ_CHECK(fit.rows >= 1 && fit.rows <= std::min(rows, largest_screen_rows));
        FUZZ_CHECK(fit.width_px >= 1 && fit.width_px <= largest_screen_px);
        FUZZ_CHECK(fit.height_px >= 1 && fit.height_px <= largest_screen_px);
    }
    if (decoder.text_area()) {
        FUZZ_CHECK(decoder.text_area()->width_px >= 1 && decoder.text_area()->width_px <= largest_screen_px);
        FUZZ_CHECK(decoder.text_area()->height_px >= 1 &&
                   decoder.text_area()->height_px <= largest_screen_px);
    }
    return 0;
}
