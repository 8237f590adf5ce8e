#include "frontends/tty/image_kind.h"

#include <gtest/gtest.h>

namespace vpc::terminal {

void PrintTo(const PictureFit& fit, std::ostream* out) {
    *out << fit.columns << "x" << fit.rows << " cells, " << fit.width_px << "x" << fit.height_px << " px";
}

namespace {

TEST(ImageKind, ChosenFromTheEnvironmentAndTheTerminalsAnswer) {
    struct Case {
        const char* name;
        Environment environment;
        ImageSetting setting;
        std::optional<std::string> device_attributes;
        ImageKind kind;
    };
    const std::string xterm_vt340 = "63;1;2;4;6;9;15;16;22;28";
    const Case cases[] = {
        {"xterm as a VT340 lists sixel",
         {{"TERM", "xterm"}},
         ImageSetting::automatic,
         xterm_vt340,
         ImageKind::sixel},
        {"foot lists sixel", {{"TERM", "foot"}}, ImageSetting::automatic, "62;4;22", ImageKind::sixel},
        {"mlterm lists sixel",
         {{"TERM", "mlterm"}},
         ImageSetting::automatic,
         "63;1;2;3;4;7;29",
         ImageKind::sixel},
        {"plain xterm does not",
         {{"TERM", "xterm-256color"}},
         ImageSetting::automatic,
         "64;1;2;6;9;15;16;17;18;21;22;28",
         ImageKind::symbols},
        {"a VT100 with advanced video only",
         {{"TERM", "vt100"}},
         ImageSetting::automatic,
         "1;2",
         ImageKind::symbols},
        {"the class number 4 is not sixel",
         {{"TERM", "vt100"}},
         ImageSetting::automatic,
         "4;2",
         ImageKind::symbols},
        {"the Linux console", {{"TERM", "linux"}}, ImageSetting::automatic, "6", ImageKind::symbols},
        {"no answer", {{"TERM", "xterm"}}, ImageSetting::automatic, std::nullopt, ImageKind::symbols},
        {"inside tmux, whatever the answer",
         {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}},
         ImageSetting::automatic,
         xterm_vt340,
         ImageKind::symbols},
        {"inside GNU screen",
         {{"TERM", "screen"}, {"STY", "1.pts-0.host"}},
         ImageSetting::automatic,
         xterm_vt340,
         ImageKind::symbols},
        {"kitty says so in the environment",
         {{"TERM", "xterm-kitty"}, {"KITTY_WINDOW_ID", "1"}},
         ImageSetting::automatic,
         "62;",
         ImageKind::kitty},
        {"ghostty", {{"TERM", "xterm-ghostty"}}, ImageSetting::automatic, "62;22", ImageKind::kitty},
        {"forced symbols in a sixel terminal",
         {{"TERM", "xterm"}},
         ImageSetting::symbols,
         xterm_vt340,
         ImageKind::symbols},
        {"forced sixel inside tmux", {{"TMUX", "x"}}, ImageSetting::sixel, std::nullopt, ImageKind::sixel},
        {"forced kitty", {}, ImageSetting::kitty, std::nullopt, ImageKind::kitty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(choose_image_kind(c.environment, c.setting, c.device_attributes), c.kind);
    }
}

TEST(ImageKind, SettingIsReadFromTheEnvironment) {
    struct Case {
        const char* value;
        std::optional<ImageSetting> setting;
    };
    const Case cases[] = {
        {"auto", ImageSetting::automatic},
        {"", ImageSetting::automatic},
        {"sixel", ImageSetting::sixel},
        {"kitty", ImageSetting::kitty},
        {"symbols", ImageSetting::symbols},
        {"Sixel", std::nullopt},
        {"png", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const ImageSettingResult result = image_setting_from({{"FILTRESP_IMAGE", c.value}});
        EXPECT_EQ(result.setting, c.setting);
        EXPECT_EQ(result.error.empty(), c.setting.has_value());
    }
    EXPECT_EQ(image_setting_from({}).setting, ImageSetting::automatic);
    EXPECT_EQ(image_setting_from({{"FILTRESP_IMAGE", "png"}}).error,
              "FILTRESP_IMAGE is 'png': use auto, sixel, kitty or symbols");
}

TEST(ImageKind, SymbolsAreTheFinestTheTerminalIsKnownToDraw) {
    struct Case {
        const char* name;
        Environment environment;
        SymbolSet symbols;
    };
    const Case cases[] = {
        {"xterm: whatever its font has, quadrants", {{"TERM", "xterm-256color"}}, SymbolSet::unicode_blocks},
        {"an unknown terminal", {{"TERM", "vt220"}}, SymbolSet::unicode_blocks},
        {"GNOME Terminal (VTE 0.70) draws sextants itself",
         {{"TERM", "xterm-256color"}, {"VTE_VERSION", "7006"}},
         SymbolSet::sextants},
        {"a VTE before 0.62",
         {{"TERM", "xterm-256color"}, {"VTE_VERSION", "6003"}},
         SymbolSet::unicode_blocks},
        {"kitty", {{"TERM", "xterm-kitty"}}, SymbolSet::sextants},
        {"foot", {{"TERM", "foot"}}, SymbolSet::sextants},
        {"WezTerm", {{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "WezTerm"}}, SymbolSet::sextants},
        {"tmux in GNOME Terminal: the terminal drawing is not known",
         {{"TERM", "tmux-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}, {"VTE_VERSION", "7006"}},
         SymbolSet::unicode_blocks},
        {"screen", {{"TERM", "screen"}, {"STY", "1.pts-0"}}, SymbolSet::unicode_blocks},
        {"the Linux console", {{"TERM", "linux"}}, SymbolSet::half_blocks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(symbol_set_for(c.environment), c.symbols);
    }
}

// The picture keeps the monitor's 4:3 and stands in the top-left corner; a sixel image
// leaves the last row free so the terminal does not scroll.
TEST(ImageKind, PictureFitsTheTerminalAtFourToThree) {
    struct Case {
        const char* name;
        ImageKind kind;
        int columns, rows;
        PixelSize text_area;
        PictureFit fit;
    };
    const Case cases[] = {
        {"sixel, 8x16 cells", ImageKind::sixel, 80, 25, {640, 400}, {64, 24, 512, 384}},
        {"sixel, xterm's 6x13 font", ImageKind::sixel, 80, 25, {480, 325}, {70, 24, 416, 312}},
        {"sixel, a wide terminal is limited by its height",
         ImageKind::sixel,
         200,
         50,
         {1600, 800},
         {131, 49, 1045, 784}},
        {"sixel, a tall terminal is limited by its width",
         ImageKind::sixel,
         80,
         60,
         {640, 960},
         {80, 30, 640, 480}},
        {"sixel, pixel size unknown", ImageKind::sixel, 80, 25, {0, 0}, {64, 24, 512, 384}},
        {"kitty uses every row", ImageKind::kitty, 80, 25, {640, 400}, {67, 25, 533, 400}},
        {"symbols, 1:2 cells", ImageKind::symbols, 80, 25, {0, 0}, {67, 25, 134, 50}},
        {"symbols, a small terminal", ImageKind::symbols, 60, 20, {0, 0}, {53, 20, 106, 40}},
        {"symbols, square cells", ImageKind::symbols, 80, 25, {800, 250}, {33, 25, 66, 50}},
        // What a terminal says is taken up to an 8K screen's 7680 pixels a side, so a
        // broken or hostile answer cannot ask for a picture that cannot be allocated.
        {"sixel, an 8K screen", ImageKind::sixel, 480, 135, {7680, 4320}, {358, 134, 5717, 4288}},
        {"sixel, 100000 pixels each way", ImageKind::sixel, 80, 25, {100000, 100000}, {80, 19, 7680, 5760}},
        {"kitty, 100000 pixels each way", ImageKind::kitty, 80, 25, {100000, 100000}, {80, 19, 7680, 5760}},
        {"sixel, 65535 cells, pixel size unknown",
         ImageKind::sixel,
         65535,
         65535,
         {0, 0},
         {960, 360, 7680, 5760}},
        {"sixel, 65535 cells and pixels",
         ImageKind::sixel,
         65535,
         65535,
         {65535, 65535},
         {1920, 720, 7680, 5760}},
        {"symbols, 65535 cells", ImageKind::symbols, 65535, 65535, {0, 0}, {960, 360, 1920, 720}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fit_picture(c.kind, c.columns, c.rows, c.text_area), c.fit);
    }
}

}  // namespace
}  // namespace vpc::terminal
