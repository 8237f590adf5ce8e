// The program in a real sixel terminal: xterm as a VT340 under Xvfb, driven with
// xdotool, seen through a screenshot of its window.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "frontends/tty/image_kind.h"
#include "frontends/tty/terminal_picture.h"
#include "test_support.h"
#include "tests/support/x_server.h"
#include "x_display.h"

namespace frontends::terminal::testing {
namespace {

using test_support::XServer;

class Xterm : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xterm", "xdotool", "import"})
            if (!program_exists(tool)) GTEST_SKIP() << tool << " is not installed";
        server_.emplace();
        ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start: " << server_->state();
    }

    // Under a time limit: a client must not hang the test when the server does.
    CommandResult x(const std::vector<std::string>& argv) {
        CommandResult result;
        result.status = server_->run(argv, &result.output);
        return result;
    }

    // The window titled so, once it is there; empty if it never came.
    std::string window_named(const std::string& title) {
        std::string window;
        wait_until([&] {
            const CommandResult search = x({"xdotool", "search", "--name", title});
            window = search.output.substr(0, search.output.find('\n'));
            return !window.empty();
        });
        return window;
    }

    // The magnitude plot of 1 / 1 in an xterm started with options, found in screenshots.
    void show_plot_as_sixel(const std::vector<std::string>& options);

    std::optional<XServer> server_;
};

// xterm draws sixel only as a VT340, and then lists it: started so, or told by its
// resource. As it starts by default it is a VT420 and draws none.
TEST_F(Xterm, Vt340ShowsTheMagnitudePlotAsASixelImage) {
    const std::vector<std::string> ways[] = {{"-ti", "vt340"}, {"-xrm", "XTerm*decGraphicsID: vt340"}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way[0] + " " + way[1]);
        show_plot_as_sixel(way);
    }
}

void Xterm::show_plot_as_sixel(const std::vector<std::string>& options) {
    const ProgramFolder program("TERM=\"$TERM\"");
    const std::string title = "filtresp-xterm-test-" + std::to_string(getpid());
    std::vector<std::string> argv = {"xterm"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"-T", title, "-geometry", "80x25+0+0", "-e", "bash", program.script()});
    const std::string log = program.folder().file("xterm.log");
    BackgroundProcess xterm(argv,
                            {"PATH=/usr/bin:/bin", "DISPLAY=" + server_->display(), "LANG=C.UTF-8",
                             "HOME=" + program.folder().path().string()},
                            -1, log);
    ASSERT_TRUE(xterm.started());

    const std::string window = window_named(title);
    ASSERT_FALSE(window.empty()) << "no xterm window; xterm " << (xterm.ended() ? "ended" : "runs")
                                 << ", said: " << read_file(log)
                                 << "; the windows: " << x({"xdotool", "search", "--name", "."}).output
                                 << "; Xvfb on " << server_->state();
    const std::string shot = program.folder().file("shot.png");
    const auto screenshot = [&]() -> std::optional<RgbImage> {
        if (x({"import", "-window", window, shot}).status != 0) return std::nullopt;
        return read_png(shot);
    };
    const auto wait_for = [&](auto condition) -> std::optional<RgbImage> {
        std::optional<RgbImage> found;
        wait_until([&] {
            found = screenshot();
            return found && condition(*found);
        });
        if (found && !condition(*found)) found.reset();
        return found;
    };

    ASSERT_TRUE(wait_for([](const RgbImage& image) { return blue_pixels(image) > 20000; }))
        << "the form never appeared";
    x({"xdotool", "windowfocus", "--sync", window});
    x({"xdotool", "type", "1"});
    x({"xdotool", "key", "Tab"});
    x({"xdotool", "type", "1"});
    x({"xdotool", "key", "F10"});

    // The window is the text area of whole cells and an inner border of 2 pixels; the
    // image stands in the text area's top-left corner at the size fitted to it.
    const auto first = screenshot();
    ASSERT_TRUE(first);
    constexpr int border = 2;
    const frontends::tty::PictureFit fit = frontends::tty::fit_picture(
        frontends::tty::ImageKind::sixel, 80, 25, {first->width / 80 * 80, first->height / 25 * 25});
    const Rect picture{border, border, fit.width_px, fit.height_px};
    const double sx = fit.width_px / 640.0;
    const double sy = fit.height_px / 480.0;
    // The plot frame (119, 69)-(519, 369); the magnitude of 1 at y = 169.
    // A few long lines, not a screen of them: xterm's own white background, seen while
    // the screen is cleared and before the image arrives, is all long lines.
    const auto plotted = wait_for([&](const RgbImage& image) {
        const auto rows = long_runs(image, picture, int(0.9 * 400 * sx), true).size();
        const auto columns = long_runs(image, picture, int(0.9 * 300 * sy), false).size();
        return blue_pixels(image) < 1000 && rows >= 3 && rows <= 9 && columns >= 2 && columns <= 6;
    });
    ASSERT_TRUE(plotted) << "no plot in the window";
    expect_lines_at(long_runs(*plotted, picture, int(0.9 * 400 * sx), true), {69 * sy, 169 * sy, 369 * sy},
                    "frame top, curve, frame bottom");
    expect_lines_at(long_runs(*plotted, picture, int(0.9 * 300 * sy), false), {119 * sx, 519 * sx},
                    "frame sides");

    x({"xdotool", "key", "Return"});
    x({"xdotool", "key", "Return"});
    EXPECT_EQ(program.wait_for_exit(), 0);
    EXPECT_FALSE(program.stty_before().empty());
    EXPECT_EQ(program.stty_after(), program.stty_before());
}

// filtresp-script --show in a VT340: asked, the terminal says it draws sixel, and each view
// comes as an image of the size fitted above the last line, a key between them.
TEST_F(Xterm, ScriptShowPagesThroughTheViewsAsSixelImages) {
    const ProgramFolder program("TERM=\"$TERM\"", FILTRESP_BUILD_DIR "/filtresp-script",
                                {"--coefficients", "lowpass.txt", "--show"});
    write_file(program.folder().file("lowpass.txt"), "0.1\n1 -0.9\n");
    const std::string title = "filtresp-show-test-" + std::to_string(getpid());
    BackgroundProcess xterm(
        {"xterm", "-ti", "vt340", "-T", title, "-geometry", "80x25+0+0", "-e", "bash", program.script()},
        {"PATH=/usr/bin:/bin", "DISPLAY=" + server_->display(), "LANG=C.UTF-8",
         "HOME=" + program.folder().path().string()},
        -1, program.folder().file("xterm.log"));
    ASSERT_TRUE(xterm.started());
    const std::string window = window_named(title);
    ASSERT_FALSE(window.empty()) << "no xterm window: " << read_file(program.folder().file("xterm.log"));
    const std::string shot = program.folder().file("shot.png");
    // The pixels of each PC colour in the window.
    const auto colours = [&]() -> std::optional<std::vector<int>> {
        if (x({"import", "-window", window, shot}).status != 0) return std::nullopt;
        const auto image = read_png(shot);
        if (!image) return std::nullopt;
        std::vector<int> counts(16);
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) ++counts[image->pc_colour_at(x, y)];
        return counts;
    };
    const auto wait_for = [&](auto condition) {
        std::optional<std::vector<int>> counts;
        wait_until([&] { return (counts = colours()) && condition(*counts); });
        return counts && condition(*counts);
    };
    // The magnitude in yellow with the -3 dB line in light red; the phase in light cyan,
    // no yellow.
    EXPECT_TRUE(wait_for([](const std::vector<int>& n) { return n[14] > 300 && n[12] > 100 && n[11] == 0; }))
        << "no magnitude view";
    const auto image = read_png(shot);
    ASSERT_TRUE(image);
    // The picture's black, from the text area's top-left corner along its first row and
    // its first column (its frame stands inside): the window is whole cells and an inner
    // border of 2 pixels.
    constexpr int border = 2;
    int width = 0, height = 0;
    while (border + width < image->width && image->pc_colour_at(border + width, border) == 0) ++width;
    while (border + height < image->height && image->pc_colour_at(border, border + height) == 0) ++height;
    frontends::tty::Terminal terminal;
    terminal.kind = frontends::tty::ImageKind::sixel;
    terminal.cell_px = {(image->width - 2 * border) / 80, (image->height - 2 * border) / 25};
    terminal.rows = 25;
    const frontends::tty::PictureFit fit = frontends::tty::fit_above_a_line(terminal, 4, 3);
    EXPECT_NEAR(width, fit.width_px, 1);
    EXPECT_NEAR(height, fit.height_px, 1);

    x({"xdotool", "windowfocus", "--sync", window});
    x({"xdotool", "key", "space"});
    EXPECT_TRUE(wait_for([](const std::vector<int>& n) { return n[11] > 300 && n[14] == 0; }))
        << "no phase view after a key";
    x({"xdotool", "type", "q"});
    EXPECT_EQ(program.wait_for_exit(), 0);
    EXPECT_EQ(program.stty_after(), program.stty_before());
}

}  // namespace
}  // namespace frontends::terminal::testing
