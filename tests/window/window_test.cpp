// The whole program in a real window: filtresp-window under Xvfb (SDL's x11 driver),
// keys sent with xdotool, the window seen through ImageMagick's screenshots and
// compared, pixel for pixel, with what the scripted front end shows for the same keys.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../support/run_program.h"
#include "../support/silent_printers.h"
#include "frontends/script/png_image.h"
#include "pictures/monitor.h"
#include "pictures/text_picture.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"
#include "x_session.h"

namespace frontends::window::testing {
namespace {

using test_support::program_exists;
using test_support::read_file;
using test_support::sleep_ms;
using TempFolder = test_support::ScratchFolder;
using test_support::wait_until;

// The scripted front end's 8-dot text picture as the adapter sends it: nine dots a
// cell, the ninth the background except for codes 0xC0 to 0xDF (their eighth dot
// again), the underline cursor across all nine.
vpc::Framebuffer nine_dots(const vpc::TextScreen& text, bool cursor_on, bool characters_on) {
    vpc::TextScreen shown = text;
    if (!cursor_on) shown.cursor_shape = vpc::CursorShape::hidden;
    if (!characters_on)
        for (vpc::Cell& cell : shown.cells)
            if ((cell.attr & 0x80) != 0) cell.ch = ' ';
    const vpc::Framebuffer eight = pictures::text_picture(shown);
    vpc::Framebuffer nine;
    nine.width_px = 720;
    nine.height_px = 400;
    nine.pixels.assign(720 * 400, 0);
    for (int y = 0; y < 400; ++y)
        for (int column = 0; column < 80; ++column) {
            const vpc::Cell& cell = shown.at(column + 1, y / 16 + 1);
            for (int x = 0; x < 8; ++x)
                nine.pixels[static_cast<std::size_t>(y) * 720 + column * 9 + x] = eight.at(column * 8 + x, y);
            const bool cursor = shown.cursor_shape == vpc::CursorShape::underline &&
                                column + 1 == shown.cursor_column && y / 16 + 1 == shown.cursor_row &&
                                y % 16 >= 14;
            std::uint8_t ninth = (cell.attr >> 4) & 7;
            if (cell.ch >= 0xC0 && cell.ch <= 0xDF) ninth = eight.at(column * 8 + 7, y);
            if (cursor) ninth = cell.attr & 0x0F;
            nine.pixels[static_cast<std::size_t>(y) * 720 + column * 9 + 8] = ninth;
        }
    return nine;
}

// The pictures a screen may show at any moment of its blink.
std::vector<vpc::Framebuffer> pictures_of(const test_support::Dump& dump) {
    if (dump.graphics) return {*dump.graphics};
    std::vector<vpc::Framebuffer> pictures;
    for (const bool cursor : {true, false})
        for (const bool characters : {true, false})
            pictures.push_back(nine_dots(dump.text, cursor, characters));
    return pictures;
}

std::string shots_folder() {
    const std::string folder = std::string(FILTRESP_BUILD_DIR) + "/window-screens";
    std::filesystem::create_directories(folder);
    return folder;
}

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!program_exists(tool)) GTEST_SKIP() << tool << " is not installed";
        server_.emplace();
        ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start: " << server_->state();
        std::filesystem::copy_file(std::string(FILTRESP_BUILD_DIR) + "/EGAVGA.BGI",
                                   folder_.file("EGAVGA.BGI"));
    }

    void start(std::vector<std::string> variables = {}, const std::vector<std::string>& arguments = {}) {
        if (variables.empty()) variables = {"SDL_AUDIODRIVER=dummy"};
        program_.emplace(*server_, folder_.path(), variables, arguments);
        ASSERT_GT(program_->pid(), 0);
        window_ = program_->window();
        ASSERT_FALSE(window_.empty()) << "no window; stderr: " << read_file(folder_.file("stderr"));
        server_->run({"xdotool", "windowfocus", "--sync", window_});
    }

    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> argv = {"xdotool", "key", "--delay", "30"};
        argv.insert(argv.end(), names.begin(), names.end());
        server_->run(argv);
    }

    std::optional<vpc::Framebuffer> shot() { return screenshot(*server_, window_, folder_.file("shot.png")); }

    // Waits until the window shows one of the pictures; the last screenshot either way.
    std::optional<vpc::Framebuffer> wait_for(const std::vector<vpc::Framebuffer>& pictures, bool* matched) {
        std::optional<vpc::Framebuffer> last;
        *matched = false;
        for (int tries = 0; tries < 150 && !*matched; ++tries) {
            last = shot();
            if (last)
                for (const vpc::Framebuffer& picture : pictures) *matched = *matched || shows(*last, picture);
            if (!*matched) sleep_ms(100);
        }
        return last;
    }

    void expect_screen(const test_support::Dump& dump, const std::string& keep_as = "") {
        bool matched = false;
        const auto last = wait_for(pictures_of(dump), &matched);
        EXPECT_TRUE(matched) << "the window never showed the scripted front end's screen " << dump.name
                             << (last ? "" : " (no screenshot in the PC's colours)");
        if (!keep_as.empty() && last) frontends::script::write_png(shots_folder() + "/" + keep_as, *last);
    }

    // The run's last screen gone: the program has ended and the window offers what next.
    void wait_for_the_end_of(const test_support::Dump& last, const std::string& keep_as = "") {
        const std::vector<vpc::Framebuffer> pictures = pictures_of(last);
        std::optional<vpc::Framebuffer> now;
        bool gone = false;
        for (int tries = 0; tries < 150 && !gone; ++tries) {
            now = shot();
            gone = now && std::none_of(pictures.begin(), pictures.end(),
                                       [&](const vpc::Framebuffer& p) { return shows(*now, p); });
            if (!gone) sleep_ms(100);
        }
        ASSERT_TRUE(gone) << "the program never ended";
        sleep_ms(300);  // the prompt drawn, the keys read from the window
        if (!keep_as.empty() && now) frontends::script::write_png(shots_folder() + "/" + keep_as, *now);
    }

    TempFolder folder_;
    std::optional<XServer> server_;
    std::optional<WindowProgram> program_;
    std::string window_;
};

test_support::ProgramRun scripted(const std::string& keys) {
    test_support::RunOptions options;
    options.keys = keys;
    return test_support::run_program(options);
}

TEST_F(Window, ShowsWhatTheScriptedFrontEndShowsForTheSameKeys) {
    const auto run = scripted("1 Down 1 Tab 1 F1 Enter F10 Enter Enter");
    ASSERT_EQ(run.exit_status, 0) << run.summary();
    ASSERT_EQ(run.dumps.size(), 10u);
    start();
    const auto size = window_size(*server_, window_);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (vpc::PixelSize{720, 540}))
        << "the 720x400 text picture at 4:3, scale 1 on a 1024x768 screen";

    expect_screen(run.dumps[0]);
    keys({"1", "Down", "1", "Tab", "1"});
    expect_screen(run.dumps[5], "form.png");
    keys({"F1"});
    expect_screen(run.dumps[6], "help.png");
    keys({"Return"});
    expect_screen(run.dumps[7]);
    keys({"F10"});
    expect_screen(run.dumps[8], "magnitude.png");
    keys({"Return"});
    expect_screen(run.dumps[9], "phase.png");
    keys({"Return"});
    wait_for_the_end_of(run.dumps[9]);
    keys({"Escape"});  // the window stays for Run again until then
    const auto ending = program_->wait_for_end();
    ASSERT_TRUE(ending) << "the program did not end";
    EXPECT_EQ(ending->exit_status, 0);
    EXPECT_EQ(read_file(folder_.file("stderr")), "");
}

// The cursor's blink reaches the X server's screen in both of its phases, not only the
// window's pixels in the process: the blink's cells are sent on their own, without
// waiting for the server.
TEST_F(Window, TheCursorBlinksOnTheXServersScreen) {
    const auto run = scripted("F5");
    ASSERT_EQ(run.exit_status, 0) << run.summary();
    ASSERT_FALSE(run.dumps.empty());
    const vpc::TextScreen& form = run.dumps[0].text;
    ASSERT_NE(form.cursor_shape, vpc::CursorShape::hidden);
    start();
    bool on = false, off = false;
    for (int tries = 0; tries < 150 && !(on && off); ++tries) {
        const auto now = shot();
        if (!now) continue;
        for (const bool characters : {true, false}) {
            on = on || shows(*now, nine_dots(form, true, characters));
            off = off || shows(*now, nine_dots(form, false, characters));
        }
    }
    EXPECT_TRUE(on) << "the form never showed with its cursor";
    EXPECT_TRUE(off) << "the form never showed without its cursor";
}

// When the program ends the window stays and offers to go round: Enter types the form
// again as it was at its F10, which plots the same, pixel for pixel; N starts on an
// empty form.
TEST_F(Window, RunAgainBringsTheFormBackAsAtItsF10AndNAnEmptyOne) {
    const auto run = scripted("1 Down 1 Tab 1 F10 Enter Enter");
    ASSERT_EQ(run.exit_status, 0) << run.summary();
    ASSERT_EQ(run.dumps.size(), 8u);
    start();
    expect_screen(run.dumps[0]);
    keys({"1", "Down", "1", "Tab", "1", "F10"});
    expect_screen(run.dumps[6]);
    keys({"Return", "Return"});
    wait_for_the_end_of(run.dumps[7], "run-again-prompt.png");
    keys({"Return"});
    expect_screen(run.dumps[5], "run-again-form.png");
    keys({"F10"});
    expect_screen(run.dumps[6], "run-again-magnitude.png");
    keys({"Return", "Return"});
    wait_for_the_end_of(run.dumps[7]);
    keys({"n"});
    expect_screen(run.dumps[0], "run-again-new-form.png");
    keys({"F5"});
    const auto ending = program_->wait_for_end();
    ASSERT_TRUE(ending) << "F5 did not end the program";
    EXPECT_EQ(ending->exit_status, 0);
}

// Run again prints to the same destination as the first run: a pdf: file holds the pages
// of both runs, not only the last run's.
TEST_F(Window, RunAgainAddsItsPagesToTheSamePdf) {
    const std::string pdf = folder_.file("printouts.pdf");
    const auto pages = [&] {
        const std::string bytes = read_file(pdf);
        int count = 0;
        for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos;
             at = bytes.find("/Type /Page", at + 1))
            if (bytes.compare(at, 12, "/Type /Pages") != 0) ++count;
        return count;
    };
    start({"SDL_AUDIODRIVER=dummy", "FILTRESP_PRINTER=pdf:" + pdf}, {"--type", "1 Tab 1 F10 F1"});
    ASSERT_TRUE(wait_until([&] { return pages() == 1; })) << "no first page";
    keys({"Return"});  // from the phase plot to the end, and the offer to run again
    sleep_ms(1000);
    keys({"Return"});
    sleep_ms(1000);
    keys({"F10"});
    sleep_ms(1000);
    keys({"F1"});
    EXPECT_TRUE(wait_until([&] { return pages() == 2; }))
        << pages() << " pages after the second run's printout";
    keys({"Return"});
    sleep_ms(1000);
    keys({"Escape"});
    const auto ending = program_->wait_for_end();
    ASSERT_TRUE(ending) << "Escape did not close the window";
    EXPECT_EQ(ending->exit_status, 0);
    EXPECT_EQ(pages(), 2);
}

// A run of samples at half the tone's level or more, in milliseconds.
struct Tone {
    double start_ms = 0;
    double length_ms = 0;
    double frequency_hz = 0;
    bool ended = false;  // silence follows it in the file
};

std::vector<Tone> tones_in(const std::string& raw, int rate) {
    std::vector<std::int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    std::vector<Tone> tones;
    std::size_t i = 0;
    while (i < samples.size()) {
        while (i < samples.size() && std::abs(samples[i]) < 2000) ++i;
        const std::size_t start = i;
        int rises = 0;
        std::size_t first_rise = 0, last_rise = 0;
        while (i < samples.size() && std::abs(samples[i]) >= 2000) {
            if (i > start && samples[i - 1] < 0 && samples[i] > 0) {
                if (rises == 0) first_rise = i;
                last_rise = i;
                ++rises;
            }
            ++i;
        }
        if (i > start) {
            Tone tone{start * 1000.0 / rate, (i - start) * 1000.0 / rate, 0, i < samples.size()};
            if (rises > 1)
                tone.frequency_hz = (rises - 1) * static_cast<double>(rate) / (last_rise - first_rise);
            tones.push_back(tone);
        }
    }
    return tones;
}

// SDL's disk driver writes the samples as it plays them, so a tone that has ended in the
// file has ended for a listener. True once count tones have.
bool tones_ended(const std::string& audio, std::size_t count) {
    return wait_until([&] {
        const auto tones = tones_in(read_file(audio), 48000);
        return static_cast<std::size_t>(std::count_if(tones.begin(), tones.end(),
                                                      [](const Tone& tone) { return tone.ended; })) >= count;
    });
}

TEST_F(Window, ARefusedKeyPlaysTheSpeakersToneAndCtrlCIsAKey) {
    const std::string audio = folder_.file("audio.raw");
    start({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio});
    const auto form = scripted("");
    ASSERT_TRUE(form.final_dump);
    expect_screen(*form.final_dump);
    keys({"x"});
    ASSERT_TRUE(tones_ended(audio, 1)) << "x sounded no tone";
    keys({"ctrl+c"});
    ASSERT_TRUE(tones_ended(audio, 2)) << "Ctrl-C sounded no tone";
    // Two refused keys faster than a tone: each its own tone, one after the other.
    server_->run({"xdotool", "key", "--delay", "10", "x", "x"});
    ASSERT_TRUE(tones_ended(audio, 4)) << "two quick keys did not sound two tones";
    keys({"F5"});
    const auto ending = program_->wait_for_end();
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->exit_status, 0)
        << "Ctrl-C did not end the program; stderr: " << read_file(folder_.file("stderr"));

    const auto tones = tones_in(read_file(audio), 48000);
    ASSERT_EQ(tones.size(), 4u) << "x, Ctrl-C, x, x";
    for (const Tone& tone : tones) {
        EXPECT_NEAR(tone.frequency_hz, 500, 5) << "at " << tone.start_ms << " ms";
        EXPECT_NEAR(tone.length_ms, 100, 5) << "at " << tone.start_ms << " ms";
    }
    EXPECT_GE(tones[3].start_ms - tones[2].start_ms, 100 - 5)
        << "the second quick key's tone follows the first";
    EXPECT_LT(tones[3].start_ms - tones[2].start_ms, 1000) << "and does not wait long";
}

// Full screen is the window manager's to grant: a small one of Debian's runs here.
TEST_F(Window, ResizingAndFullScreenKeepThePicturesAspect) {
    if (!program_exists("evilwm")) GTEST_SKIP() << "evilwm is not installed";
    const WindowManager manager(*server_);
    ASSERT_TRUE(manager.ready()) << "evilwm did not start";
    start({"SDL_AUDIODRIVER=nonexistent"});
    const auto run = scripted("1 Tab 1 F10");
    ASSERT_TRUE(run.final_dump);
    expect_screen(run.dumps[0]);

    // At the screen's corner, so that no part of it is off the screen and out of the shots.
    server_->run({"xdotool", "windowmove", "--sync", window_, "0", "0"});
    server_->run({"xdotool", "windowsize", "--sync", window_, "1000", "600"});
    for (int tries = 0; tries < 100 && window_size(*server_, window_) != vpc::PixelSize{1000, 600}; ++tries)
        sleep_ms(50);
    ASSERT_EQ(window_size(*server_, window_), (vpc::PixelSize{1000, 600}));
    expect_screen(run.dumps[0], "resized.png");
    keys({"1", "Tab", "1", "F10"});
    expect_screen(*run.final_dump, "resized-plot.png");

    keys({"F11"});
    for (int tries = 0; tries < 100 && window_size(*server_, window_) != vpc::PixelSize{1024, 768}; ++tries)
        sleep_ms(50);
    EXPECT_EQ(window_size(*server_, window_), (vpc::PixelSize{1024, 768})) << "F11: the whole screen";
    expect_screen(*run.final_dump, "fullscreen-plot.png");
    keys({"alt+Return"});
    for (int tries = 0; tries < 100 && window_size(*server_, window_) == vpc::PixelSize{1024, 768}; ++tries)
        sleep_ms(50);
    EXPECT_NE(window_size(*server_, window_), (vpc::PixelSize{1024, 768})) << "Alt+Enter: back in a window";
    expect_screen(*run.final_dump);

    // Without the sound device asked for, the program runs on silent and says so once.
    const std::string errors = read_file(folder_.file("stderr"));
    EXPECT_NE(errors.find("filtresp-window: no audio device"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

TEST_F(Window, ClosingTheWindowMidPlotEndsAsAHangupWithThePrintoutWritten) {
    const auto run = scripted("1 Tab 1 F10 F1");
    ASSERT_TRUE(run.final_dump);
    ASSERT_FALSE(run.printer.empty());
    // The filter typed ahead, as the shared command line has it for every front end.
    start({}, {"--type", "1 Tab 1 F10"});
    expect_screen(run.dumps[4]);
    keys({"F1"});
    for (int tries = 0; tries < 100 && read_file(folder_.file("prn.pcl")).size() < run.printer.size();
         ++tries)
        sleep_ms(50);
    ASSERT_TRUE(send_close(*server_, window_));
    const auto ending = program_->wait_for_end();
    ASSERT_TRUE(ending) << "closing the window did not end the program";
    EXPECT_EQ(ending->signal, SIGHUP) << "the status of a hangup, 129 in the shell";
    EXPECT_EQ(read_file(folder_.file("prn.pcl")), run.printer)
        << "the whole printout, as the scripted run made it";
}

// The X server going away (it crashed, the session ended) is a hang-up too: the run ends
// through its one path, the printout is kept and the last line says so, and the status
// is a hangup's, not Xlib's exit(1) from wherever it noticed.
TEST_F(Window, TheXServerGoingEndsTheRunAsAHangupWithItsLastLine) {
    start({"SDL_AUDIODRIVER=dummy", "FILTRESP_PRINTER=/dev/full"}, {"--type", "1 Tab 1 F10 F1"});
    // The printout was kept when the program came to wait on the plot.
    const std::string kept = folder_.file("prn-undelivered.pcl");
    ASSERT_TRUE(wait_until([&] { return read_file(kept).size() > 40000; })) << "no printout";
    server_.reset();
    const auto ending = program_->wait_for_end();
    ASSERT_TRUE(ending) << "the program did not end with its X server";
    EXPECT_EQ(ending->signal, SIGHUP) << "exit status " << ending->exit_status;
    EXPECT_EQ(read_file(folder_.file("stderr")),
              "filtresp-window: 1 printout did not reach /dev/full (cannot write /dev/full: No space left on "
              "device); kept in " +
                  kept + "\n");
}

// A signal while a printout waits on a CUPS server that never answers ends the wait at
// once: the printout is kept and named, and the status is the signal's.
TEST_F(Window, ASignalEndsAPrintoutsWaitAtOnceAndKeepsIt) {
    const test_support::SilentListener cups;
    start({"SDL_AUDIODRIVER=dummy", "FILTRESP_PRINTER=cups:office", "CUPS_SERVER=" + cups.address(),
           "FILTRESP_PRINTER_TIMEOUT=60"},
          {"--type", "1 Tab 1 F10 F1"});
    ASSERT_TRUE(wait_until([&] { return cups.connections() > 0; })) << "the printout never started";
    kill(program_->pid(), SIGTERM);
    const auto ending = program_->wait_for_end();
    ASSERT_TRUE(ending) << "the program waited on the server";
    EXPECT_EQ(ending->signal, SIGTERM);
    EXPECT_GT(read_file(folder_.file("prn-undelivered.pcl")).size(), 40000u) << "the printout is kept";
    EXPECT_EQ(read_file(folder_.file("stderr")),
              "filtresp-window: 1 printout did not reach CUPS queue office (the program was ended before the "
              "printer had the job); kept in " +
                  folder_.file("prn-undelivered.pcl") + "\n");
}

TEST_F(Window, SignalsFromOutsideEndItWithTheirStatus) {
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        start();
        const auto form = scripted("");
        ASSERT_TRUE(form.final_dump);
        expect_screen(*form.final_dump);
        kill(program_->pid(), signal_number);
        const auto ending = program_->wait_for_end();
        ASSERT_TRUE(ending);
        EXPECT_EQ(ending->signal, signal_number);
        program_.reset();
    }
}

// The other adapters' modes fill the same 4:3 tube: 640x350 with its tall pixels in
// whole multiples of 640x480, 720x348 in those of 720x540.
TEST_F(Window, EveryGraphicsModeFillsTheSameTube) {
    const char* const modes[] = {"1 640 350 16 7750", "0 720 348 16 6444"};
    for (const char* mode : modes) {
        SCOPED_TRACE(mode);
        const std::string driver = std::string("FILTRESP-GRAPHICS-DRIVER 1\n") + mode + "\n";
        std::ofstream(folder_.file("EGAVGA.BGI"), std::ios::trunc) << driver;
        test_support::RunOptions options;
        options.keys = "1 Tab 1 F10";
        options.driver = test_support::DriverFile::given;
        options.driver_text = driver;
        const auto run = test_support::run_program(options);
        ASSERT_TRUE(run.final_dump && run.final_dump->graphics) << run.summary();
        start({}, {"--type", "1 Tab 1 F10"});
        expect_screen(*run.final_dump, std::string("mode-") +
                                           std::to_string(run.final_dump->graphics->width_px) + "x" +
                                           std::to_string(run.final_dump->graphics->height_px) + ".png");
        kill(program_->pid(), SIGTERM);
        ASSERT_TRUE(program_->wait_for_end());
        program_.reset();
    }
}

TEST(WindowWithoutDisplay, SaysSoInOneLineAndEndsWithStatus2) {
    TempFolder folder;
    const auto result = test_support::run(
        {"env", "-i", "PATH=/usr/bin:/bin", std::string(FILTRESP_BUILD_DIR) + "/filtresp-window"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output,
              "filtresp-window: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)\n");
    const auto unknown = test_support::run({std::string(FILTRESP_BUILD_DIR) + "/filtresp-window", "--size"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.output.find("filtresp-window: unknown argument '--size'"), std::string::npos)
        << unknown.output;
}

}  // namespace
}  // namespace frontends::window::testing
