// The driver file, graphics start and its error reports.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "graphics_fixture.h"
#include "platform/graphics.h"

namespace {

using graphics_test::write_driver;
using vpc::GraphicsMode;

// The newline is part of the constant, so a mode line can be appended directly. It is 27 bytes
// long, which the size in the "too large" case further down counts on.
constexpr const char* magic = "FILTRESP-GRAPHICS-DRIVER 1\n";

// Both halves of the result are compared in every case: a good file must leave the error empty,
// and a bad line must leave no modes, even when a good mode came before it.
TEST(DriverFile, ParsesModesAndRejectsWhatIsNotOne) {
    struct Case {
        const char* name;
        std::string text;
        // The modes are expected in the order of the file, not sorted: the second case gives mode
        // 1 before mode 0.
        std::optional<std::vector<GraphicsMode>> modes;
        std::string error;  // for a person: the line and what is wrong in it
    };
    // A std::string, because + cannot join two character pointers.
    const std::string m = magic;
    // Line numbers count blank lines too: in "duplicate mode" the magic line is 1, the first mode
    // 2, the blank 3 and the repeat 4. A field must be decimal digits alone, so '-0' is refused
    // although its value is allowed. Texts with a NUL inside are built with an explicit length,
    // since a plain literal would end there. The ELF literal is in two pieces because the E would
    // otherwise be read as another hex digit of \x7f.
    const Case cases[] = {
        {"one mode", m + "2 640 480 16 10000\n", {{{2, 640, 480, 16, 10000}}}, ""},
        {"comments, blanks, CRLF, no final newline",
         "FILTRESP-GRAPHICS-DRIVER 1\r\n# modes\r\n\r\n  1\t640 350 16 7750  # EGA-like\r\n0 720 348 16 6444",
         {{{1, 640, 350, 16, 7750}, {0, 720, 348, 16, 6444}}},
         ""},
        {"largest side", m + "0 4096 4096 16 1\n", {{{0, 4096, 4096, 16, 1}}}, ""},
        {"empty", "", std::nullopt, "line 1: '' is not 'FILTRESP-GRAPHICS-DRIVER 1'"},
        {"no modes", m + "# nothing\n", std::nullopt, "no mode in the file"},
        {"no magic line", "2 640 480 16 10000\n", std::nullopt,
         "line 1: '2 640 480 16 10000' is not 'FILTRESP-GRAPHICS-DRIVER 1'"},
        {"other version", "FILTRESP-GRAPHICS-DRIVER 2\n2 640 480 16 10000\n", std::nullopt,
         "line 1: 'FILTRESP-GRAPHICS-DRIVER 2' is not 'FILTRESP-GRAPHICS-DRIVER 1'"},
        {"a byte-order mark", "\xef\xbb\xbf" + m + "2 640 480 16 10000\n", std::nullopt,
         "line 1: '\\xef\\xbb\\xbfFILTRESP-GRAPHICS-DRIVER 1' is not 'FILTRESP-GRAPHICS-DRIVER 1' (the file "
         "starts with a byte-order mark)"},
        {"four fields", m + "2 640 480 16\n", std::nullopt,
         "line 2: 4 numbers; a mode has 5 (mode number, width, height, colours, x aspect)"},
        {"six fields", m + "2 640 480 16 10000 7\n", std::nullopt,
         "line 2: more than 5 numbers; a mode has 5 (mode number, width, height, colours, x aspect)"},
        {"not a number", m + "2 640 48O 16 10000\n", std::nullopt,
         "line 2: the height '48O' is not a decimal number"},
        {"a NUL byte", m + "2 640 480 16 10000\n" + std::string("3 640\0 480 16 10000\n", 20), std::nullopt,
         "line 3: the width '640\\x00' is not a decimal number"},
        {"an escape sequence is not passed on", m + "2 \x1b[2J 480 16 10000\n", std::nullopt,
         "line 2: the width '\\x1b[2J' is not a decimal number"},
        {"plus sign", m + "2 +640 480 16 10000\n", std::nullopt,
         "line 2: the width '+640' is not a decimal number"},
        {"zero width", m + "2 0 480 16 10000\n", std::nullopt, "line 2: the width 0 is not 1 to 4096"},
        {"negative height", m + "2 640 -480 16 10000\n", std::nullopt,
         "line 2: the height '-480' is not a decimal number"},
        {"too wide", m + "2 4097 480 16 10000\n", std::nullopt, "line 2: the width 4097 is not 1 to 4096"},
        {"65535 x 65535", m + "2 65535 65535 16 10000\n", std::nullopt,
         "line 2: the width 65535 is not 1 to 4096"},
        {"too tall", m + "2 640 99999999999 16 10000\n", std::nullopt,
         "line 2: the height '99999999999' is out of range"},
        {"not 16 colours", m + "2 720 348 2 10000\n", std::nullopt, "line 2: 2 colours; only 16 are known"},
        {"zero aspect", m + "2 640 480 16 0\n", std::nullopt, "line 2: the x aspect 0 is not 1 to 32767"},
        {"negative mode number", m + "-1 640 480 16 10000\n", std::nullopt,
         "line 2: the mode number '-1' is not a decimal number"},
        {"minus sign on a zero mode number", m + "-0 640 480 16 10000\n", std::nullopt,
         "line 2: the mode number '-0' is not a decimal number"},
        {"mode number too large", m + "32768 640 480 16 10000\n", std::nullopt,
         "line 2: the mode number 32768 is not 0 to 32767"},
        {"blanks before the magic line", std::string("  ") + magic + "2 640 480 16 10000\n", std::nullopt,
         "line 1: '  FILTRESP-GRAPHICS-DRIVER 1' is not 'FILTRESP-GRAPHICS-DRIVER 1'"},
        {"duplicate mode", m + "2 640 480 16 10000\n\n2 640 350 16 7750\n", std::nullopt,
         "line 4: mode 2 is given twice"},
        {"garbage after a good mode", m + "2 640 480 16 10000\nhello\n", std::nullopt,
         "line 3: the mode number 'hello' is not a decimal number"},
        {"binary",
         std::string("\x7f"
                     "ELF\0\1\2",
                     7),
         std::nullopt, "line 1: '\\x7fELF\\x00\\x01\\x02' is not 'FILTRESP-GRAPHICS-DRIVER 1'"},
        {"a long line is cut", std::string(100, 'x'), std::nullopt,
         "line 1: '" + std::string(40, 'x') + "...' is not 'FILTRESP-GRAPHICS-DRIVER 1'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const vpc::DriverFileResult result = vpc::parse_driver_file(c.text);
        EXPECT_EQ(result.modes, c.modes);
        EXPECT_EQ(result.error, c.error);
    }
}

TEST(DriverFile, TheShippedFileIsOne640x480SquarePixelMode) {
    std::ifstream in(FILTRESP_DEFAULT_DRIVER_FILE, std::ios::binary);
    // Without this stop, a file that cannot be opened would read as empty text and be reported as
    // a bad first line.
    ASSERT_TRUE(in.is_open());
    std::stringstream text;
    text << in.rdbuf();
    const auto modes = vpc::parse_driver_file(text.str()).modes;
    ASSERT_TRUE(modes);
    // The inner parentheses keep the commas between the braces from splitting the macro's
    // arguments. An x aspect of 10000 equals the y aspect that getaspectratio gives, which makes
    // the pixels square.
    EXPECT_EQ(*modes, (std::vector<GraphicsMode>{{2, 640, 480, 16, 10000}}));
}

TEST(Initgraph, FailuresReportTheirCodeAndChangeNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> driver_file;  // none: no file at all
        int code;
        const char* message;
    };
    // The garbage text is converted from a character pointer, so it ends before the \x00 and the
    // file holds three bytes. A file with the magic line but no modes gets the same code as
    // garbage; only a file that is not there gets -3.
    const Case cases[] = {
        {"missing", std::nullopt, -3, "Device driver file not found (EGAVGA.BGI)"},
        {"garbage", "MZ\x90\x00", -4, "Invalid device driver file (EGAVGA.BGI)"},
        {"no modes", magic, -4, "Invalid device driver file (EGAVGA.BGI)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = c.driver_file ? write_driver(*c.driver_file) : graphics_test::scratch_dir();
        vpc::Graphics graphics;
        // Taken before the failed start and compared after it, so a failure that counted as a
        // change of the graphics state would be caught.
        const auto version = graphics.version();
        int driver = DETECT, mode = 0;
        graphics.initgraph(&driver, &mode, dir.path().c_str());
        EXPECT_FALSE(graphics.active());
        EXPECT_EQ(graphics.version(), version);
        // driver is both input and output: the DETECT passed in is overwritten with the error
        // code.
        EXPECT_EQ(driver, c.code);
        // Kept in a variable because reading the code clears it; the second read below must give
        // 0, and the message is looked up from the kept value.
        const int code = graphics.graphresult();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(graphics.graphresult(), 0) << "graphresult resets the code";
        EXPECT_STREQ(graphics.grapherrormsg(code), c.message);
    }
}

// Something does exist at the path, so the code is -4 for an invalid file and not -3 for a missing
// one.
TEST(Initgraph, ADirectoryInPlaceOfTheFileIsInvalid) {
    const auto dir = graphics_test::scratch_dir();
    std::filesystem::create_directory(dir.path() / "EGAVGA.BGI");
    vpc::Graphics graphics;
    int driver = DETECT, mode = 0;
    graphics.initgraph(&driver, &mode, dir.path().c_str());
    EXPECT_EQ(graphics.graphresult(), -4);
}

// The screen shows only the PC's message; failure_reason says what is wrong, after the
// path of the file it looked at, and a start that works forgets it.
TEST(Initgraph, FailuresSayWhy) {
    struct Case {
        const char* name;
        // Puts the obstacle into a fresh folder before the start; the "no file" case leaves the
        // folder empty.
        std::function<void(const std::filesystem::path& dir)> make;
        int driver, mode;
        int code;
        std::string reason;  // after "<the folder>/EGAVGA.BGI': ", or all of it for no file
    };
    // The inner lambda captures the text by value, because the parameter is gone by the time the
    // case is run.
    const auto write = [](const std::string& text) {
        return [text](const std::filesystem::path& dir) {
            std::ofstream(dir / "EGAVGA.BGI", std::ios::binary) << text;
        };
    };
    // The size in "too large" is the 27 bytes of the magic line plus 70000. The kallsyms case
    // reports 65537, one byte past the bound, which is enough to know the file is too large
    // without reading the rest. The FIFO has no writer, so a start that opened it plainly for
    // reading would hang here. The last case asks for driver 9 with mode 3, while the file holds
    // only mode 2.
    const Case cases[] = {
        {"no file", [](const auto&) {}, DETECT, 0, -3, "no such file"},
        {"a folder in its place",
         [](const auto& dir) { std::filesystem::create_directory(dir / "EGAVGA.BGI"); }, DETECT, 0, -4,
         "a folder, not a file"},
        {"a link to itself",
         [](const auto& dir) { std::filesystem::create_symlink(dir / "EGAVGA.BGI", dir / "EGAVGA.BGI"); },
         DETECT, 0, -4, "Too many levels of symbolic links"},
        {"a FIFO", [](const auto& dir) { ::mkfifo((dir / "EGAVGA.BGI").c_str(), 0600); }, DETECT, 0, -4,
         "not a regular file"},
        {"too large", write(std::string(magic) + std::string(70000, '#')), DETECT, 0, -4,
         "70027 bytes; a driver file has at most 65536"},
        {"a link to a device",
         [](const auto& dir) { std::filesystem::create_symlink("/dev/zero", dir / "EGAVGA.BGI"); }, DETECT, 0,
         -4, "not a regular file"},
        {"a link to a file whose every read fails",
         [](const auto& dir) { std::filesystem::create_symlink("/proc/self/mem", dir / "EGAVGA.BGI"); },
         DETECT, 0, -4, "Input/output error"},
        // 0 bytes by its size, megabytes by its reading: what is read stops past the bound.
        {"a link to a file larger than it says",
         [](const auto& dir) { std::filesystem::create_symlink("/proc/kallsyms", dir / "EGAVGA.BGI"); },
         DETECT, 0, -4, "65537 bytes; a driver file has at most 65536"},
        {"a bad line", write(std::string(magic) + "2 65535 65535 16 10000\n"), DETECT, 0, -4,
         "line 2: the width 65535 is not 1 to 4096"},
        {"a mode the file lacks", write(graphics_test::vga_640x480), 9, 3, -10,
         "mode 3 is not in EGAVGA.BGI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = graphics_test::scratch_dir();
        c.make(dir.path());
        vpc::Graphics graphics;
        int driver = c.driver, mode = c.mode;
        graphics.initgraph(&driver, &mode, dir.path().c_str());
        EXPECT_EQ(graphics.graphresult(), c.code);
        // The reason names the file by its absolute path, so the expected text is made absolute
        // too, whatever form the scratch folder's path has.
        const std::string where =
            "'" + (std::filesystem::absolute(dir.path()) / "EGAVGA.BGI").string() + "': ";
        // With -10 the file itself was read without trouble and the request was wrong, so that
        // reason comes without the path in front.
        EXPECT_EQ(graphics.failure_reason(), c.code == -10 ? c.reason : where + c.reason);
    }

    // One object goes through a failure and then a success, which the loop's new object per case
    // cannot show.
    vpc::Graphics graphics;
    int driver = 5, mode = 0;
    graphics.initgraph(&driver, &mode, graphics_test::scratch_dir().path().c_str());
    // The folder has no driver file either, yet the reason is about the driver number: the request
    // is judged before a missing file is reported.
    EXPECT_EQ(graphics.failure_reason(), "driver 5 asked for; the adapter is VGA (9)");
    // Set again because initgraph writes to driver. mode needs no new value, since detection
    // chooses its own.
    driver = DETECT;
    graphics.initgraph(&driver, &mode, write_driver(graphics_test::vga_640x480).path().c_str());
    EXPECT_TRUE(graphics.active());
    EXPECT_EQ(graphics.failure_reason(), "");
}

TEST(Initgraph, AFailedRestartLeavesTheRunningModeAlone) {
    vpc::Graphics graphics;
    int driver = DETECT, mode = 0;
    graphics.initgraph(&driver, &mode, write_driver(graphics_test::vga_640x480).path().c_str());
    // A line whose two ends are the same lights a single pixel, which serves as the mark that must
    // survive the failed restart.
    graphics.line(5, 5, 5, 5);
    // Read after the drawing, so that only the failed restart lies between the two readings.
    const auto version = graphics.version();
    // The successful start replaced DETECT with the driver number it found, so detection has to be
    // asked for again.
    driver = DETECT;
    // Here the folder itself does not exist; the code is the same -3 as for a folder without the
    // file.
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
    // In the last case the highest mode number stands in the middle of the file, so taking either
    // the first or the last line would give the wrong size. The largest coordinates are one less
    // than the sides: 800 by 600 gives 799 and 599.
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
        // -1 can never be a mode number in a driver file, so a right value afterwards must have
        // been written by initgraph.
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
        // The y aspect stays at 10000 for every mode and only x varies: 7750 means a pixel 0.775
        // times as wide as it is tall.
        EXPECT_EQ(yasp, 10000);
        const auto& fb = graphics.framebuffer();
        EXPECT_EQ(fb.width_px, c.maxx + 1);
        // One element per pixel, 307200 for 640 by 480. The cast comes before the multiplication
        // so that the product is computed in size_t.
        EXPECT_EQ(fb.pixels.size(), static_cast<std::size_t>(c.maxx + 1) * (c.maxy + 1));
        // Every pixel must be 0, the background. std::count returns a signed number, hence the
        // cast of the size.
        EXPECT_EQ(std::count(fb.pixels.begin(), fb.pixels.end(), 0), static_cast<long>(fb.pixels.size()));
    }
}

TEST(Initgraph, VgaWithAModeNumberTakesThatMode) {
    const auto dir = write_driver(std::string(magic) + "1 640 350 16 7750\n2 640 480 16 10000\n");
    vpc::Graphics graphics;
    // Driver 9 with a mode number turns detection off: mode 1 is taken although the file also has
    // the higher mode 2.
    int driver = 9, mode = 1;
    graphics.initgraph(&driver, &mode, dir.path().c_str());
    EXPECT_EQ(graphics.getmaxy(), 349);
    mode = 7;
    // driver still holds 9 from the successful start, so this asks for mode 7 by number and is
    // refused instead of falling back to detection.
    graphics.initgraph(&driver, &mode, dir.path().c_str());
    EXPECT_EQ(graphics.graphresult(), -10);
    // The refused request leaves the 350-row mode running, so the largest y is still 349.
    EXPECT_EQ(graphics.getmaxy(), 349);
}

// The text depends on the code passed in and not on a stored error, so no start is needed first. A
// code without a text of its own, such as 7, gets the general message with its number in brackets,
// while -11 gets that message without one.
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
