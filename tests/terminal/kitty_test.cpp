// The program in kitty under Xvfb, driven with xdotool, seen through screenshots of its
// window: kitty's own image protocol.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "frontends/tty/image_kind.h"
#include "platform/palette.h"
#include "test_support.h"
#include "x_display.h"

namespace frontends::terminal::testing {
namespace {

// kitty enlarges the 640x480 picture it is sent itself and shows one-pixel lines whole
// and sharp (every pixel a PC colour); a window too small for 640x480 gets the picture
// shrunk by the program, lines kept. An 80 x 25 window either way, the font sets its
// pixels.
TEST(Kitty, ShowsTheMagnitudePlotSharpGrownOrShrunk) {
    for (const char* tool : {"Xvfb", "kitty", "xdotool", "import"})
        if (!program_exists(tool)) GTEST_SKIP() << tool << " is not installed";
    struct Case {
        const char* name;
        const char* font_size;
    };
    const Case cases[] = {{"grown by kitty", "16"}, {"shrunk by the program", "7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A server for each kitty: one ended at once can leave its server unusable.
        XDisplay server("1280x1024x24");
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start: " << server.state();
        const ProgramFolder program("TERM=\"$TERM\"");
        const std::string title = "filtresp-kitty-test-" + std::to_string(getpid()) + "-" + c.font_size;
        const BackgroundProcess kitty(
            {"kitty", "--config", "NONE", "-o", std::string("font_size=") + c.font_size, "-o",
             "initial_window_width=80c", "-o", "initial_window_height=25c", "-o", "remember_window_size=no",
             "-o", "window_padding_width=0", "-T", title, "bash", program.script()},
            {"PATH=/usr/bin:/bin", "DISPLAY=" + server.display(), "LANG=C.UTF-8",
             "HOME=" + program.folder().path().string()});
        ASSERT_TRUE(kitty.started());
        const std::string shot = program.folder().file("shot.png");
        const std::string window = server.window_showing(
            title, shot, [](const RgbImage& image) { return blue_pixels(image) > 20000; });
        ASSERT_FALSE(window.empty()) << "no kitty window showing the form";
        server.x({"xdotool", "windowfocus", "--sync", window});
        server.x({"xdotool", "type", "1"});
        server.x({"xdotool", "key", "Tab"});
        server.x({"xdotool", "type", "1"});
        server.x({"xdotool", "key", "F10"});

        // kitty stretches the image over the cells it is placed on, from the top left.
        const auto first = server.screenshot(window, shot);
        ASSERT_TRUE(first);
        const vpc::PixelSize cell{first->width / 80, first->height / 25};
        const frontends::tty::PictureFit fit = frontends::tty::fit_picture(
            frontends::tty::ImageKind::kitty, 80, 25, {cell.width_px * 80, cell.height_px * 25});
        const Rect picture{0, 0, fit.columns * cell.width_px, fit.rows * cell.height_px};
        ASSERT_EQ(fit.width_px >= 640, c.font_size == std::string("16")) << fit.width_px << " px wide";
        const double sx = picture.width / 640.0;
        const double sy = picture.height / 480.0;
        const auto plotted = server.wait_for(window, shot, [&](const RgbImage& image) {
            const auto rows = long_runs(image, picture, int(0.9 * 400 * sx), true).size();
            const auto columns = long_runs(image, picture, int(0.9 * 300 * sy), false).size();
            return blue_pixels(image) < 1000 && rows >= 3 && columns >= 2;
        });
        ASSERT_TRUE(plotted) << "no plot in the window";
        expect_lines_at(long_runs(*plotted, picture, int(0.9 * 400 * sx), true),
                        {69 * sy, 169 * sy, 369 * sy}, "frame top, curve, frame bottom");
        expect_lines_at(long_runs(*plotted, picture, int(0.9 * 300 * sy), false), {119 * sx, 519 * sx},
                        "frame sides");
        int blurred = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * plotted->width + x) * 3;
                const vpc::Rgb& pc = vpc::palette[static_cast<std::size_t>(plotted->pc_colour_at(x, y))];
                blurred +=
                    plotted->rgb[i] != pc.r || plotted->rgb[i + 1] != pc.g || plotted->rgb[i + 2] != pc.b;
            }
        EXPECT_EQ(blurred, 0) << "pixels of no PC colour: a blurred line";

        server.x({"xdotool", "key", "Return"});
        server.x({"xdotool", "key", "Return"});
        EXPECT_EQ(program.wait_for_exit(), 0);
        EXPECT_EQ(program.stty_after(), program.stty_before());
    }
}

// filtresp-script --show in kitty: asked, kitty says it takes its own images, and each view
// comes whole as one, a key between them.
TEST(Kitty, ScriptShowPagesThroughTheViews) {
    for (const char* tool : {"Xvfb", "kitty", "xdotool", "import"})
        if (!program_exists(tool)) GTEST_SKIP() << tool << " is not installed";
    XDisplay server("1280x1024x24");
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start: " << server.state();
    const ProgramFolder program("TERM=\"$TERM\"", FILTRESP_BUILD_DIR "/filtresp-script",
                                {"--coefficients", "lowpass.txt", "--show"});
    write_file(program.folder().file("lowpass.txt"), "0.1\n1 -0.9\n");
    const std::string title = "filtresp-kitty-show-test-" + std::to_string(getpid());
    const BackgroundProcess kitty(
        {"kitty", "--config", "NONE", "-o", "font_size=12", "-o", "initial_window_width=80c", "-o",
         "initial_window_height=25c", "-o", "remember_window_size=no", "-o", "window_padding_width=0", "-T",
         title, "bash", program.script()},
        {"PATH=/usr/bin:/bin", "DISPLAY=" + server.display(), "LANG=C.UTF-8",
         "HOME=" + program.folder().path().string()});
    ASSERT_TRUE(kitty.started());
    // The pixels of one PC colour in the window.
    const auto count = [](const RgbImage& image, int colour) {
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) n += image.pc_colour_at(x, y) == colour;
        return n;
    };
    const std::string shot = program.folder().file("shot.png");
    // The magnitude in yellow with the -3 dB line in light red; the phase in light cyan,
    // no yellow.
    const std::string window = server.window_showing(title, shot, [&](const RgbImage& image) {
        return count(image, 14) > 300 && count(image, 12) > 100 && count(image, 11) == 0;
    });
    ASSERT_FALSE(window.empty()) << "no kitty window showing the magnitude view";
    server.x({"xdotool", "windowfocus", "--sync", window});
    server.x({"xdotool", "key", "space"});
    EXPECT_TRUE(server.wait_for(window, shot, [&](const RgbImage& image) {
        return count(image, 11) > 300 && count(image, 14) == 0;
    })) << "no phase view after a key";
    server.x({"xdotool", "type", "q"});
    EXPECT_EQ(program.wait_for_exit(), 0);
    EXPECT_EQ(program.stty_after(), program.stty_before());
}

}  // namespace
}  // namespace frontends::terminal::testing
