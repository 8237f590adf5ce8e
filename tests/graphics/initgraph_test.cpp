// The driver file, graphics start and its error reports.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "graphics_fixture.h"
#include "platform/graphics.h"

namespace {

using graphics_test::write_driver;
using vpc::GraphicsMode;

constexpr const char* magic = "FILTRESP-GRAPHICS-DRIVER 1\n";

TEST(DriverFile, ParsesModesAndRejectsWhatIsNotOne) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::vector<GraphicsMode>> modes;
    };
    const Case cases[] = {
        {"one mode", std::string(magic) + "2 640 480 16 10000\n", {{{2, 640, 480, 16, 10000}}}},
        {"comments, blanks, CRLF, no final newline",
         "FILTRESP-GRAPHICS-DRIVER 1\r\n# modes\r\n\r\n  1\t640 350 16 7750  # EGA-like\r\n0 720 348 16 6444",
         {{{1, 640, 350, 16, 7750}, {0, 720, 348, 16, 6444}}}},
        {"largest side", std::string(magic) + "0 4096 4096 16 1\n", {{{0, 4096, 4096, 16, 1}}}},
        {"empty", "", std::nullopt},
        {"no modes", std::string(magic) + "# nothing\n", std::nullopt},
        {"no magic line", "2 640 480 16 10000\n", std::nullopt},
        {"other version", "FILTRESP-GRAPHICS-DRIVER 2\n2 640 480 16 10000\n", std::nullopt},
        {"four fields", std::string(magic) + "2 640 480 16\n", std::nullopt},
        {"six fields", std::string(magic) + "2 640 480 16 10000 7\n", std::nullopt},
        {"not a number", std::string(magic) + "2 640 48O 16 10000\n", std::nullopt},
        {"plus sign", std::string(magic) + "2 +640 480 16 10000\n", std::nullopt},
        {"zero width", std::string(magic) + "2 0 480 16 10000\n", std::nullopt},
        {"negative height", std::string(magic) + "2 640 -480 16 10000\n", std::nullopt},
        {"too wide", std::string(magic) + "2 4097 480 16 10000\n", std::nullopt},
        {"too tall", std::string(magic) + "2 640 99999999999 16 10000\n", std::nullopt},
        {"not 16 colours", std::string(magic) + "2 720 348 2 10000\n", std::nullopt},
        {"zero aspect", std::string(magic) + "2 640 480 16 0\n", std::nullopt},
        {"negative mode number", std::string(magic) + "-1 640 480 16 10000\n", std::nullopt},
        {"minus sign on a zero mode number", std::string(magic) + "-0 640 480 16 10000\n", std::nullopt},
        {"blanks before the magic line", std::string("  ") + magic + "2 640 480 16 10000\n", std::nullopt},
        {"duplicate mode", std::string(magic) + "2 640 480 16 10000\n2 640 350 16 7750\n", std::nullopt},
        {"garbage after a good mode", std::string(magic) + "2 640 480 16 10000\nhello\n", std::nullopt},
        {"binary",
         std::string("\x7f"
                     "ELF\0\1\2",
                     7),
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vpc::parse_driver_file(c.text), c.modes);
    }
}

TEST(DriverFile, TheShippedFileIsOne640x480SquarePixelMode) {
    std::ifstream in(FILTRESP_DEFAULT_DRIVER_FILE, std::ios::binary);
    ASSERT_TRUE(in.is_open());
    std::stringstream text;
    text << in.rdbuf();
    const auto modes = vpc::parse_driver_file(text.str());
    ASSERT_TRUE(modes);
    EXPECT_EQ(*modes, (std::vector<GraphicsMode>{{2, 640, 480, 16, 10000}}));
}

TEST(Initgraph, FailuresReportTheirCodeAndChangeNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> driver_file;  // none: no file at all
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"missing", std::nullopt, -3, "Device driver file not found (EGAVGA.BGI)"},
        {"garbage", "MZ\x90\x00", -4, "Invalid device driver file (EGAVGA.BGI)"},
        {"no modes", magic, -4, "Invalid device driver file (EGAVGA.BGI)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = c.driver_file ? write_driver(*c.driver_file) : graphics_test::scratch_dir();
        vpc::Graphics graphics;
        const auto version = graphics.version();
        int driver = DETECT, mode = 0;
        graphics.initgraph(&driver, &mode, dir.path().c_str());
        EXPECT_FALSE(graphics.active());
        EXPECT_EQ(graphics.version(), version);
        EXPECT_EQ(driver, c.code);
        const int code = graphics.graphresult();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(graphics.graphresult(), 0) << "graphresult resets the code";
        EXPECT_STREQ(graphics.grapherrormsg(code), c.message);
    }
}

TEST(Initgraph, ADirectoryInPlaceOfTheFileIsInvalid) {
    const auto dir = graphics_test::scratch_dir();
    std::filesystem::create_directory(dir.path() / "EGAVGA.BGI");
    vpc::Graphics graphics;
    int driver = DETECT, mode = 0;
    graphics.initgraph(&driver, &mode, dir.path().c_str());
    EXPECT_EQ(graphics.graphresult(), -4);
}

TEST(Initgraph, AFailedRestartLeavesTheRunningModeAlone) {
    vpc::Graphics graphics;
    int driver = DETECT, mode = 0;
    graphics.initgraph(&driver, &mode, write_driver(graphics_test::vga_640x480).path().c_str());
    graphics.line(5, 5, 5, 5);
    const auto version = graphics.version();
    driver = DETECT;
    graphics.initgraph(&driver, &mode, (graphics_test::scratch_dir().path() / "nowhere").c_str());
    EXPECT_EQ(graphics.graphresult(), -3);
    EXPECT_TRUE(graphics.active());
    EXPECT_EQ(graphics.getmaxx(), 639);
    EXPECT_EQ(graphics.getpixel(5, 5), 15u);
    EXPECT_EQ(graphics.version(), version);
}

TEST(Initgraph, DetectionTakesTheHighestModeAndStartsClean) {
    struct Case {
        const char* name;
        std::string modes;
        int mode, maxx, maxy, xasp;
    };
    const Case cases[] = {
        {"640x480 square", "2 640 480 16 10000\n", 2, 639, 479, 10000},
        {"640x350, pixels taller than wide", "1 640 350 16 7750\n", 1, 639, 349, 7750},
        {"720x348", "0 720 348 16 6444\n", 0, 719, 347, 6444},
        {"highest of three, not the last", "0 640 350 16 7750\n5 800 600 16 10000\n1 720 348 16 6444\n", 5,
         799, 599, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vpc::Graphics graphics;
        int driver = DETECT, mode = -1;
        graphics.initgraph(&driver, &mode, write_driver(magic + c.modes).path().c_str());
        ASSERT_TRUE(graphics.active());
        EXPECT_EQ(graphics.graphresult(), 0);
        EXPECT_EQ(driver, 9) << "VGA";
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(graphics.getmaxx(), c.maxx);
        EXPECT_EQ(graphics.getmaxy(), c.maxy);
        int xasp = 0, yasp = 0;
        graphics.getaspectratio(&xasp, &yasp);
        EXPECT_EQ(xasp, c.xasp);
        EXPECT_EQ(yasp, 10000);
        const auto& fb = graphics.framebuffer();
        EXPECT_EQ(fb.width_px, c.maxx + 1);
        EXPECT_EQ(fb.pixels.size(), static_cast<std::size_t>(c.maxx + 1) * (c.maxy + 1));
        EXPECT_EQ(std::count(fb.pixels.begin(), fb.pixels.end(), 0), static_cast<long>(fb.pixels.size()));
    }
}

TEST(Initgraph, VgaWithAModeNumberTakesThatMode) {
    const auto dir = write_driver(std::string(magic) + "1 640 350 16 7750\n2 640 480 16 10000\n");
    vpc::Graphics graphics;
    int driver = 9, mode = 1;
    graphics.initgraph(&driver, &mode, dir.path().c_str());
    EXPECT_EQ(graphics.getmaxy(), 349);
    mode = 7;
    graphics.initgraph(&driver, &mode, dir.path().c_str());
    EXPECT_EQ(graphics.graphresult(), -10);
    EXPECT_EQ(graphics.getmaxy(), 349);
}

TEST(Grapherrormsg, GivesTheTextOfEveryCode) {
    const std::pair<int, const char*> cases[] = {
        {0, "No error"},
        {-2, "Graphics hardware not detected"},
        {-3, "Device driver file not found (EGAVGA.BGI)"},
        {-4, "Invalid device driver file (EGAVGA.BGI)"},
        {-5, "Not enough memory to load driver"},
        {-11, "Graphics error"},
        {-12, "Graphics I/O error"},
        {7, "Graphics error (7)"},
        {32767, "Graphics error (32767)"},
    };
    vpc::Graphics graphics;
    for (const auto& [code, text] : cases) EXPECT_STREQ(graphics.grapherrormsg(code), text) << code;
}

}  // namespace
