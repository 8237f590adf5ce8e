// The window front end itself on SDL's offscreen driver: what it draws into the
// window's pixels, and what SDL's events become, with no display needed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "frontends/window/window_frontend.h"
#include "platform/palette.h"
#include "program/textui/form.h"
#include "tests/support/scratch_folder.h"
#include "x_session.h"

namespace frontends::window {
namespace {

// Runs a real WindowFrontend: present hands it a screen, push_key and SDL_PushEvent put input into
// SDL's queue, and read_keys handles the queue and returns the PC's bytes. The drawn result is
// read back from the window's surface. Because events are handled on a read, tests call read_keys
// before they look at the effect of an event.
class Offscreen : public ::testing::Test {
protected:
    void SetUp() override {
        // Both hints must be set before the front end below is made, since SDL chooses its drivers
        // when it starts.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        frontend_.emplace(signals_);
        // The three cells cover the cases that matter for the picture: a plain letter, a line
        // character whose ninth dot is repeated, and the blinking cursor.
        screen_.at(1, 1) = {'A', 0x1F};
        screen_.at(2, 1) = {0xCD, 0x1E};
        screen_.cursor_column = 3;
        screen_.cursor_row = 1;
    }
    // Closes the window after each test, while signals_, which was given to it, still exists.
    void TearDown() override { frontend_.reset(); }

    // The window's pixel at (x, y) as a PC colour number, -1 for any other colour.
    int colour_at(int x, int y) const {
        // Fetched again on each call, because SDL's surface pointer is no longer valid once the
        // window has been resized.
        SDL_Surface* surface = SDL_GetWindowSurface(frontend_->window());
        // -2 tells a pixel outside the window, or a missing surface, from a colour that is not in
        // the palette.
        if (surface == nullptr || x >= surface->w || y >= surface->h) return -2;
        // pitch is the length of a row in bytes and may be more than the width needs, so the row
        // is found through it.
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) +
                          static_cast<std::ptrdiff_t>(y) * surface->pitch;
        Uint32 pixel = 0;
        // Copies only as many bytes as the surface's format has for one pixel; memcpy also avoids
        // a misaligned read.
        std::memcpy(&pixel, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(pixel, surface->format, &r, &g, &b);
        for (std::size_t i = 0; i < vpc::palette.size(); ++i)
            if (vpc::palette[i].r == r && vpc::palette[i].g == g && vpc::palette[i].b == b)
                return static_cast<int>(i);
        return -1;
    }

    // The window's whole picture against the monitor's picture at its place.
    void expect_window_shows(const vpc::Framebuffer& source, pictures::PictureRect place) {
        SDL_Surface* surface = SDL_GetWindowSurface(frontend_->window());
        // ASSERT leaves only this helper and not the test that called it, and it requires the
        // helper to return void.
        ASSERT_NE(surface, nullptr);
        int wrong = 0;
        // Stops after five wrong pixels, so a shifted picture does not fill the log with thousands
        // of lines.
        for (int y = 0; y < surface->h && wrong < 5; ++y)
            for (int x = 0; x < surface->w && wrong < 5; ++x) {
                const int expected = testing::expected_colour(source, place, x, y);
                if (colour_at(x, y) != expected) {
                    ++wrong;
                    ADD_FAILURE() << "at " << x << "," << y << ": " << colour_at(x, y) << " for " << expected;
                }
            }
    }

    // Queues what SDL sends for a real key: press, text if the key types any, release. The text
    // argument is passed also for keys whose text the front end must ignore.
    void push_key(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers, const char* text = nullptr) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym = {scancode, keycode, modifiers, 0};
        SDL_PushEvent(&down);
        if (text != nullptr) {
            SDL_Event typed{};
            typed.type = SDL_TEXTINPUT;
            // The event holds its text in a fixed array, so the copy is bounded and ends with a
            // zero.
            SDL_strlcpy(typed.text.text, text, sizeof typed.text.text);
            SDL_PushEvent(&typed);
        }
        SDL_Event up = down;
        up.type = SDL_KEYUP;
        SDL_PushEvent(&up);
    }

    std::vector<std::uint8_t> keys_now() {
        vpc::KeyBytes keys;
        // False from read_keys means that the input has ended, so true is expected even when no
        // key came.
        EXPECT_TRUE(frontend_->read_keys(keys, 20));
        return {keys.begin(), keys.end()};
    }

    // Declared before frontend_, so it is built first and destroyed last.
    SignalWatch signals_{WindowFrontend::wake_from_signal};
    std::optional<WindowFrontend> frontend_;
    vpc::TextScreen screen_;
};

// The window's size depends on the driver's screen, so the checks use its ratio and its scale
// instead of fixed numbers.
TEST_F(Offscreen, TheTextScreenIsTheMonitorsPictureAtFourByThree) {
    frontend_->present({screen_, 1, nullptr, 0});
    const vpc::PixelSize output = frontend_->output_size();
    ASSERT_EQ(output.width_px * 3, output.height_px * 4) << "the window opens at 4:3";
    ASSERT_EQ(output.width_px % 720, 0) << "a whole multiple of the 720x540 picture";
    EXPECT_EQ(frontend_->picture_rect(), (pictures::PictureRect{0, 0, output.width_px, output.height_px}));
    // Whichever blink phase it was drawn in; the cursor is the only thing that blinks.
    const vpc::Framebuffer on = pictures::monitor_text_picture(screen_, {true, true});
    const vpc::Framebuffer off = pictures::monitor_text_picture(screen_, {true, false});
    const int scale = output.width_px / 720;
    const bool cursor_shown = colour_at(2 * 9 * scale, 15 * 27 * scale / 20) == 7;
    expect_window_shows(cursor_shown ? on : off, frontend_->picture_rect());
}

TEST_F(Offscreen, TheCursorBlinksWhileTheProgramWaits) {
    frontend_->present({screen_, 1, nullptr, 0});
    const int scale = frontend_->output_size().width_px / 720;
    // The last window row of the first text row, four pixels into the cursor's cell. At scale 1 a
    // text row is 540 / 25 = 21 rows, rounded down, so y is 20.
    const auto cursor_pixel = [&] { return colour_at(2 * 9 * scale + 4, 400 * scale * 27 / 20 / 25 - 1); };
    const int first = cursor_pixel();
    bool changed = false;
    // The cursor changes about every 133 ms, so 100 waits of 20 ms cover many changes. The loop
    // only looks for a difference, because the first look may fall in either phase.
    for (int tries = 0; tries < 100 && !changed; ++tries) {
        vpc::KeyBytes keys;
        ASSERT_TRUE(frontend_->read_keys(keys, 20));
        changed = cursor_pixel() != first;
    }
    EXPECT_TRUE(changed) << "the cursor cell never changed in 2 s of waiting";
}

TEST_F(Offscreen, GraphicsFillTheTubeInWholeMultiplesWithBlackAround) {
    vpc::Framebuffer graphics;
    graphics.width_px = 640;
    graphics.height_px = 350;
    graphics.pixels.assign(640 * 350, 0);
    // The bottom line and, below, the left column lie on the picture's very edges, where a wrong
    // size or offset would lose them first.
    for (int x = 0; x < 640; ++x) graphics.pixels[static_cast<std::size_t>(349) * 640 + x] = 15;
    for (int y = 0; y < 350; ++y) graphics.pixels[static_cast<std::size_t>(y) * 640] = 14;
    frontend_->present({screen_, 1, &graphics, 1});
    const vpc::PixelSize output = frontend_->output_size();
    const pictures::PictureRect place = frontend_->picture_rect();
    EXPECT_EQ(place, pictures::fit_monitor({640, 350}, output));
    EXPECT_EQ(place.width_px % 640, 0);
    expect_window_shows(graphics, place);

    SDL_SetWindowSize(frontend_->window(), 1000, 600);
    vpc::KeyBytes keys;
    // The resize arrives as an event, so a read has to handle it before the new size and picture
    // can be checked.
    ASSERT_TRUE(frontend_->read_keys(keys, 50));
    EXPECT_EQ(frontend_->output_size(), (vpc::PixelSize{1000, 600}));
    // 1000x600 has room for 640x480 once, with margins of 360 / 2 = 180 and 120 / 2 = 60.
    EXPECT_EQ(frontend_->picture_rect(), (pictures::PictureRect{180, 60, 640, 480}))
        << "resized: centred at scale 1";
    expect_window_shows(graphics, frontend_->picture_rect());
}

TEST_F(Offscreen, KeyAndTextEventsBecomePcKeys) {
    // The press and the text event both report this key, and only the text may count.
    push_key(SDL_SCANCODE_1, SDLK_1, KMOD_NUM, "1");
    EXPECT_EQ(keys_now(), (std::vector<std::uint8_t>{'1'})) << "the text, once";
    // The text "a" is queued on purpose: Alt-A has already given its bytes at the press, so its
    // text must be dropped.
    push_key(SDL_SCANCODE_A, SDLK_a, KMOD_LALT, "a");
    EXPECT_EQ(keys_now(), (std::vector<std::uint8_t>{0, 30})) << "Alt-A, its text not typed too";
    push_key(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL);
    EXPECT_EQ(keys_now(), (std::vector<std::uint8_t>{3})) << "Ctrl-C is a key";
    push_key(SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE);
    push_key(SDL_SCANCODE_E, SDLK_e, KMOD_NONE, "\u00e9");
    // A single read returns both keys: the two bytes of F10 first, then 0x82 for the letter from
    // its text event.
    EXPECT_EQ(keys_now(), (std::vector<std::uint8_t>{0, 68, 0x82})) << "typed ahead, in order";
    push_key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    vpc::KeyBytes keys;
    EXPECT_TRUE(frontend_->read_keys(keys, 20));
    EXPECT_TRUE(keys.empty()) << "Shift alone is no key";
}

TEST_F(Offscreen, KeysTypedDuringAPauseWaitForTheNextRead) {
    push_key(SDL_SCANCODE_X, SDLK_x, KMOD_NONE, "x");
    frontend_->tone(500);
    // The key is already queued when the tone and the pause run. It must not be dropped there,
    // since a user may type ahead while the program sounds a note.
    frontend_->pause(30);
    frontend_->tone(0);
    EXPECT_EQ(keys_now(), (std::vector<std::uint8_t>{'x'}));
}

// F12 after the plots: the report of the filter the form held at F10, in the cache
// folder, and the title saying where it went.
TEST_F(Offscreen, F12WritesTheReportOfTheLastPlots) {
    const test_support::ScratchFolder cache("window-report");
    const std::filesystem::path file = cache.path() / "filtresp" / "report.html";
    // With no opener given, the title can only say where the file is. Nothing here makes the
    // filtresp subfolder, so writing the report has to.
    frontend_->offer_report(file, std::nullopt);
    // Writes straight into the cells of screen_, as the program's form would; the front end learns
    // of it with the next present.
    const auto type = [&](int column, int row, const char* text) {
        for (int i = 0; text[i] != 0; ++i)
            screen_.at(column + i, row).ch = static_cast<std::uint8_t>(text[i]);
    };
    frontend_->present({screen_, 1, nullptr, 0});
    EXPECT_STREQ(SDL_GetWindowTitle(frontend_->window()), "filtresp - F12: the analysis of the last plots");
    push_key(SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE);
    EXPECT_TRUE(keys_now().empty()) << "F12 is no key of the program's";
    EXPECT_STREQ(SDL_GetWindowTitle(frontend_->window()),
                 "filtresp - F12: no plots yet, nothing to analyse (F10 first)");
    EXPECT_FALSE(std::filesystem::exists(file));

    // One numerator coefficient, 1, and two denominator coefficients, 1 and -0.95, on consecutive
    // rows.
    type(form_numerator_column, form_first_row, "1");
    type(form_denominator_column, form_first_row, "1");
    type(form_denominator_column, form_first_row + 1, "-0.95");
    // The filled form is shown before the graphics, because the report takes its filter from the
    // form's text, which the plots do not contain.
    frontend_->present({screen_, 2, nullptr, 0});
    vpc::Framebuffer graphics;
    graphics.width_px = 640;
    graphics.height_px = 480;
    graphics.pixels.assign(640 * 480, 0);
    frontend_->present({screen_, 2, &graphics, 1});
    push_key(SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE);
    EXPECT_TRUE(keys_now().empty());
    EXPECT_EQ(SDL_GetWindowTitle(frontend_->window()), "filtresp - the analysis is in " + file.string());
    std::ifstream in(file);
    const std::string html{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // At DC z is 1, so the gain is 1 / (1 - 0.95) = 20, and 20 * log10(20) is 26.0206 dB.
    EXPECT_NE(html.find("<tr><th>DC gain</th><td>26.0206 dB</td></tr>"), std::string::npos)
        << "1 / (1 - 0.95 z^-1)";
    // The denominator 1 - 0.95 z^-1 is zero at z = 0.95.
    EXPECT_NE(html.find("<tr><th>largest pole radius</th><td>0.95</td></tr>"), std::string::npos);

    // An opener that starts says the browser has it.
    frontend_->offer_report(file, "/bin/true");
    push_key(SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE);
    EXPECT_TRUE(keys_now().empty());
    EXPECT_EQ(SDL_GetWindowTitle(frontend_->window()),
              "filtresp - the analysis opens in your browser: " + file.string());
}

TEST_F(Offscreen, ClosingTheWindowEndsTheInput) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    vpc::KeyBytes keys;
    EXPECT_FALSE(frontend_->read_keys(keys, 1000));
    // No second quit event is queued, so the front end itself has to remember that the window was
    // closed.
    EXPECT_FALSE(frontend_->read_keys(keys, 1000)) << "and it stays ended";
}

}  // namespace
}  // namespace frontends::window
