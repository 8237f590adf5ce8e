/*
 * Checks the choices made before a picture is shown in a terminal: which image protocol to use,
 * how the user's setting is read, which block characters to draw with, and how large the picture
 * may be. The functions under test get the environment, the terminal's answer and its size as
 * arguments, so each test is a table of inputs and expected results and needs no real terminal.
 * The tests are independent of each other.
 */
#include "frontends/tty/image_kind.h"

#include <gtest/gtest.h>

namespace frontends::terminal {

void PrintTo(const frontends::tty::PictureFit& fit, std::ostream* out) {
    *out << fit.columns << "x" << fit.rows << " cells, " << fit.width_px << "x" << fit.height_px << " px";
}

namespace {

// The cases fix an order of precedence. A forced setting beats everything, even tmux. With the
// automatic setting, being inside tmux or screen means symbols, whatever the terminal answers.
// Outside them, the environment can name a terminal with the kitty protocol, and otherwise the
// answer decides between sixel and symbols.
TEST(ImageKind, ChosenFromTheEnvironmentAndTheTerminalsAnswer) {
    struct Case {
        const char* name;
        vpc::Environment environment;
        frontends::tty::ImageSetting setting;
        // Empty when the terminal gave no answer, which the automatic setting treats like an
        // answer without sixel.
        std::optional<std::string> device_attributes;
        frontends::tty::ImageKind kind;
    };
    // The first number is the terminal's class, and the ones after it are its features, where 4
    // means sixel. That is why "4;2" further down must give symbols: its 4 stands in the class
    // position.
    const std::string xterm_vt340 = "63;1;2;4;6;9;15;16;22;28";
    const Case cases[] = {
        {"xterm as a VT340 lists sixel",
         {{"TERM", "xterm"}},
         frontends::tty::ImageSetting::automatic,
         xterm_vt340,
         frontends::tty::ImageKind::sixel},
        {"foot lists sixel",
         {{"TERM", "foot"}},
         frontends::tty::ImageSetting::automatic,
         "62;4;22",
         frontends::tty::ImageKind::sixel},
        {"mlterm lists sixel",
         {{"TERM", "mlterm"}},
         frontends::tty::ImageSetting::automatic,
         "63;1;2;3;4;7;29",
         frontends::tty::ImageKind::sixel},
        {"plain xterm does not",
         {{"TERM", "xterm-256color"}},
         frontends::tty::ImageSetting::automatic,
         "64;1;2;6;9;15;16;17;18;21;22;28",
         frontends::tty::ImageKind::symbols},
        {"a VT100 with advanced video only",
         {{"TERM", "vt100"}},
         frontends::tty::ImageSetting::automatic,
         "1;2",
         frontends::tty::ImageKind::symbols},
        {"the class number 4 is not sixel",
         {{"TERM", "vt100"}},
         frontends::tty::ImageSetting::automatic,
         "4;2",
         frontends::tty::ImageKind::symbols},
        {"the Linux console",
         {{"TERM", "linux"}},
         frontends::tty::ImageSetting::automatic,
         "6",
         frontends::tty::ImageKind::symbols},
        {"no answer",
         {{"TERM", "xterm"}},
         frontends::tty::ImageSetting::automatic,
         std::nullopt,
         frontends::tty::ImageKind::symbols},
        {"inside tmux, whatever the answer",
         {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}},
         frontends::tty::ImageSetting::automatic,
         xterm_vt340,
         frontends::tty::ImageKind::symbols},
        {"inside GNU screen",
         {{"TERM", "screen"}, {"STY", "1.pts-0.host"}},
         frontends::tty::ImageSetting::automatic,
         xterm_vt340,
         frontends::tty::ImageKind::symbols},
        {"kitty says so in the environment",
         {{"TERM", "xterm-kitty"}, {"KITTY_WINDOW_ID", "1"}},
         frontends::tty::ImageSetting::automatic,
         "62;",
         frontends::tty::ImageKind::kitty},
        {"ghostty",
         {{"TERM", "xterm-ghostty"}},
         frontends::tty::ImageSetting::automatic,
         "62;22",
         frontends::tty::ImageKind::kitty},
        {"forced symbols in a sixel terminal",
         {{"TERM", "xterm"}},
         frontends::tty::ImageSetting::symbols,
         xterm_vt340,
         frontends::tty::ImageKind::symbols},
        {"forced sixel inside tmux",
         {{"TMUX", "x"}},
         frontends::tty::ImageSetting::sixel,
         std::nullopt,
         frontends::tty::ImageKind::sixel},
        {"forced kitty",
         {},
         frontends::tty::ImageSetting::kitty,
         std::nullopt,
         frontends::tty::ImageKind::kitty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frontends::tty::choose_image_kind(c.environment, c.setting, c.device_attributes), c.kind);
    }
}

// An empty value counts as auto, and names must match exactly in lower case, so "Sixel" is
// refused. A refused value gives no setting, which lets the caller tell a mistake from a choice.
TEST(ImageKind, SettingIsReadFromTheEnvironment) {
    struct Case {
        const char* value;
        std::optional<frontends::tty::ImageSetting> setting;
    };
    const Case cases[] = {
        {"auto", frontends::tty::ImageSetting::automatic},
        {"", frontends::tty::ImageSetting::automatic},
        {"sixel", frontends::tty::ImageSetting::sixel},
        {"kitty", frontends::tty::ImageSetting::kitty},
        {"symbols", frontends::tty::ImageSetting::symbols},
        {"Sixel", std::nullopt},
        {"png", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const frontends::tty::ImageSettingResult result =
            frontends::tty::image_setting_from({{"FILTRESP_IMAGE", c.value}});
        EXPECT_EQ(result.setting, c.setting);
        // Exactly one of the two is present: an error text or a setting.
        EXPECT_EQ(result.error.empty(), c.setting.has_value());
    }
    // A variable that is not set at all gives the same result as "auto".
    EXPECT_EQ(frontends::tty::image_setting_from({}).setting, frontends::tty::ImageSetting::automatic);
    // The whole message is compared, so a change to its wording or to the list of accepted names
    // has to be made here too.
    EXPECT_EQ(frontends::tty::image_setting_from({{"FILTRESP_IMAGE", "png"}}).error,
              "FILTRESP_IMAGE is 'png': use auto, sixel, kitty or symbols");
}

TEST(ImageKind, SymbolsAreTheFinestTheTerminalIsKnownToDraw) {
    struct Case {
        const char* name;
        vpc::Environment environment;
        pictures::SymbolSet symbols;
    };
    // VTE_VERSION holds the minor version times 100 plus the patch level: 7006 is 0.70.6 and 6003
    // is 0.60.3, on either side of the 0.62 limit. Inside tmux the variable may be inherited from
    // the terminal that started the session, so TMUX has to win over it.
    const Case cases[] = {
        {"xterm: whatever its font has, quadrants",
         {{"TERM", "xterm-256color"}},
         pictures::SymbolSet::unicode_blocks},
        {"an unknown terminal", {{"TERM", "vt220"}}, pictures::SymbolSet::unicode_blocks},
        {"GNOME Terminal (VTE 0.70) draws sextants itself",
         {{"TERM", "xterm-256color"}, {"VTE_VERSION", "7006"}},
         pictures::SymbolSet::sextants},
        {"a VTE before 0.62",
         {{"TERM", "xterm-256color"}, {"VTE_VERSION", "6003"}},
         pictures::SymbolSet::unicode_blocks},
        {"kitty", {{"TERM", "xterm-kitty"}}, pictures::SymbolSet::sextants},
        {"foot", {{"TERM", "foot"}}, pictures::SymbolSet::sextants},
        {"WezTerm", {{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "WezTerm"}}, pictures::SymbolSet::sextants},
        {"tmux in GNOME Terminal: the terminal drawing is not known",
         {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}, {"VTE_VERSION", "7006"}},
         pictures::SymbolSet::unicode_blocks},
        {"screen", {{"TERM", "screen"}, {"STY", "1.pts-0"}}, pictures::SymbolSet::unicode_blocks},
        {"the Linux console", {{"TERM", "linux"}}, pictures::SymbolSet::half_blocks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frontends::tty::symbol_set_for(c.environment), c.symbols);
    }
}

// The picture keeps the monitor's 4:3 and stands in the top-left corner; a sixel image
// leaves the last row free so the terminal does not scroll.
TEST(ImageKind, PictureFitsTheTerminalAtFourToThree) {
    struct Case {
        const char* name;
        frontends::tty::ImageKind kind;
        int columns, rows;
        // The text area in pixels; divided by columns and rows it gives the cell size. {0, 0}
        // means unknown, and the expected results then come from cells of 8 x 16.
        vpc::PixelSize text_area;
        // In order: columns, rows, width in pixels, height in pixels. For symbols the pixels are
        // those of the block grid, two each way per cell, so 67 x 25 cells give 134 x 50.
        frontends::tty::PictureFit fit;
    };
    // With xterm's font a cell is 480/80 = 6 by 325/25 = 13 pixels. One row stays free, so the
    // height is 24 x 13 = 312 and the width 312 x 4/3 = 416. That covers 69.3 columns, rounded up
    // to 70 because a partly covered cell is still taken. Symbols round to the nearest column
    // instead: 20 rows of 16 pixels are 320 high and 426.7 wide, 53.3 columns, hence 53. With
    // 100000 pixels each way the area is first cut to 7680 x 7680, so the width limits the picture
    // to 7680 x 5760.
    const Case cases[] = {
        {"sixel, 8x16 cells", frontends::tty::ImageKind::sixel, 80, 25, {640, 400}, {64, 24, 512, 384}},
        {"sixel, xterm's 6x13 font",
         frontends::tty::ImageKind::sixel,
         80,
         25,
         {480, 325},
         {70, 24, 416, 312}},
        {"sixel, a wide terminal is limited by its height",
         frontends::tty::ImageKind::sixel,
         200,
         50,
         {1600, 800},
         {131, 49, 1045, 784}},
        {"sixel, a tall terminal is limited by its width",
         frontends::tty::ImageKind::sixel,
         80,
         60,
         {640, 960},
         {80, 30, 640, 480}},
        {"sixel, pixel size unknown", frontends::tty::ImageKind::sixel, 80, 25, {0, 0}, {64, 24, 512, 384}},
        {"kitty uses every row", frontends::tty::ImageKind::kitty, 80, 25, {640, 400}, {67, 25, 533, 400}},
        {"symbols, 1:2 cells", frontends::tty::ImageKind::symbols, 80, 25, {0, 0}, {67, 25, 134, 50}},
        {"symbols, a small terminal", frontends::tty::ImageKind::symbols, 60, 20, {0, 0}, {53, 20, 106, 40}},
        {"symbols, square cells", frontends::tty::ImageKind::symbols, 80, 25, {800, 250}, {33, 25, 66, 50}},
        // What a terminal says is taken up to an 8K screen's 7680 pixels a side, so a
        // broken or hostile answer cannot ask for a picture that cannot be allocated.
        {"sixel, an 8K screen",
         frontends::tty::ImageKind::sixel,
         480,
         135,
         {7680, 4320},
         {358, 134, 5717, 4288}},
        {"sixel, 100000 pixels each way",
         frontends::tty::ImageKind::sixel,
         80,
         25,
         {100000, 100000},
         {80, 19, 7680, 5760}},
        {"kitty, 100000 pixels each way",
         frontends::tty::ImageKind::kitty,
         80,
         25,
         {100000, 100000},
         {80, 19, 7680, 5760}},
        {"sixel, 65535 cells, pixel size unknown",
         frontends::tty::ImageKind::sixel,
         65535,
         65535,
         {0, 0},
         {960, 360, 7680, 5760}},
        {"sixel, 65535 cells and pixels",
         frontends::tty::ImageKind::sixel,
         65535,
         65535,
         {65535, 65535},
         {1920, 720, 7680, 5760}},
        {"symbols, 65535 cells",
         frontends::tty::ImageKind::symbols,
         65535,
         65535,
         {0, 0},
         {960, 360, 1920, 720}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The width and height limits meet in this one call; a tall terminal of 80 x 60 cells is
        // bound by its 640 pixels of width, giving 480 pixels of height, or 30 rows.
        EXPECT_EQ(frontends::tty::fit_picture(c.kind, c.columns, c.rows, c.text_area), c.fit);
    }
}

}  // namespace
}  // namespace frontends::terminal
