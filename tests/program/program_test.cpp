// The whole program, run as a user runs it: keys typed into the scripted front end,
// every screen read back from its dumps, the printer's bytes from the file it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "printing/paper/pcl_decoder.h"
#include "tests/support/graphics_rig.h"
#include "tests/support/run_program.h"

namespace {

using test_support::DriverFile;
using test_support::ProgramRun;
using test_support::RunOptions;

// The plot frame on a 640x480 screen.
constexpr int frame_left = 119;
constexpr int frame_top = 69;

ProgramRun run(const std::string& keys, DriverFile driver = DriverFile::standard,
               const std::string& driver_text = {}) {
    RunOptions options;
    options.keys = keys;
    options.driver = driver;
    options.driver_text = driver_text;
    return test_support::run_program(options);
}

// The screens a person saw, in order, while graphics was on.
std::vector<vpc::Framebuffer> graphics_screens(const ProgramRun& run) {
    std::vector<vpc::Framebuffer> screens;
    for (const auto& dump : run.dumps) {
        if (dump.graphics) {
            screens.push_back(*dump.graphics);
        }
    }
    return screens;
}

// The lit rows of one frame column, inside the frame (rows 1..299 of it).
std::vector<int> lit_rows_inside(const vpc::Framebuffer& screen, int x) {
    std::vector<int> rows;
    for (int y = 1; y < 300; ++y) {
        if (screen.at(frame_left + x, frame_top + y) != 0) {
            rows.push_back(y);
        }
    }
    return rows;
}

bool blank_white_on_black(const vpc::TextScreen& screen) {
    for (const auto& cell : screen.cells) {
        if (cell.ch != ' ' || cell.attr != 0x0F) {
            return false;
        }
    }
    return true;
}

TEST(Program, OrdinaryRunShowsBothPlotsAndEndsOnABlankScreen) {
    // A = B = 1: |H| = 1 on frame row 100, phase 0 on row 150.
    const ProgramRun r = run("1 Tab 1 F10 Enter Enter");
    ASSERT_EQ(r.exit_status, 0) << r.summary();
    const auto screens = graphics_screens(r);
    ASSERT_EQ(screens.size(), 2u);
    for (int x = 6; x <= 399; ++x) {  // columns 0..5 hold the magnitude ticks
        if (x % 80 == 0) {
            continue;
        }
        SCOPED_TRACE(x);
        EXPECT_EQ(lit_rows_inside(screens[0], x), std::vector<int>{100});
    }
    EXPECT_EQ(screens[1].at(frame_left + 7, frame_top + 150), 15);
    ASSERT_TRUE(r.final_dump);
    EXPECT_FALSE(r.final_dump->graphics);
    EXPECT_TRUE(blank_white_on_black(r.final_dump->text));
    EXPECT_TRUE(r.printer.empty()) << "nothing was printed, so nothing reaches the printer";
}

// Each row types the numerator field of z^0 (with B0 = 1 unless the row types that
// too, so |H| = |A0 / B0| at every column) and names the frame row the flat magnitude
// curve must lie on.
TEST(Program, FieldTextBecomesTheCoefficient) {
    struct Case {
        const char* name;
        const char* keys;               // typed into the numerator field of z^0
        int row;                        // 300 - 200 |A0 / B0|, truncated
        const char* denominator = "1";  // typed into the denominator field of z^0
    };
    const Case cases[] = {
        {"plain number", "0.5", 200},
        {"negative", "-0.5", 200},
        {"all ten cells, the last one counts", "000000000 1", 100},
        {"erased cells end the text", "0.5999 Left Left Bksp", 200},
        {"erased first cell gives 0", "5 Bksp Right Right 5", 300},
        {"a blank ends the number", "0.5 Right 9", 200},
        {"a sign alone gives 0", "-", 300},
        {"a point alone gives 0", ".", 300},
        {"untouched field gives 0", "", 300},
        {"leading blanks are skipped", "Right Right 0.5", 200},
        // the tenth cell of B0 is read: nine zeros and a 2, so |H| = 0.5
        {"all ten cells of a denominator field", "1", 200, "000000000 2"},
        // cells 1 2 <0> 3 4: B0 = 12, |H| = 1/12 on row 283 (1234 would give row 299)
        {"a code 0 between digits ends the text", "1", 283, "12934 Left Left Bksp Right 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun r = run(std::string(c.keys) + " Tab " + c.denominator + " F10 Enter Enter");
        ASSERT_EQ(r.exit_status, 0) << r.summary();
        const auto screens = graphics_screens(r);
        ASSERT_EQ(screens.size(), 2u);
        const std::vector<int> expected = c.row < 300 ? std::vector<int>{c.row} : std::vector<int>{};
        EXPECT_EQ(lit_rows_inside(screens[0], 200), expected);
    }
}

TEST(Program, FieldsOfTheLastRowAreTheHighestPowers) {
    // z^-10 alone in a field of the bottom row: |H| = 1, and the phase at x = 10 is
    // -pi/4 (frame row 225) in the numerator, +pi/4 (row 75) in the denominator. A
    // field read from a neighbouring row would give z^-9 or z^-11 and miss those rows.
    struct Case {
        const char* name;
        const char* keys;
        int phase_row;
    };
    const Case cases[] = {
        {"numerator of z^-10", "Up 1 Tab 1", 225},
        {"denominator of z^-10", "1 Tab Up 1", 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun r = run(std::string(c.keys) + " F10 Enter Enter");
        ASSERT_EQ(r.exit_status, 0) << r.summary();
        const auto screens = graphics_screens(r);
        ASSERT_EQ(screens.size(), 2u);
        EXPECT_EQ(lit_rows_inside(screens[0], 200), std::vector<int>{100});
        auto rows = lit_rows_inside(screens[1], 10);
        std::erase(rows, 150);  // the dashed zero line
        ASSERT_FALSE(rows.empty());
        EXPECT_NE(std::find(rows.begin(), rows.end(), c.phase_row), rows.end());
        EXPECT_LE(rows.back() - rows.front(), 8) << "one steady segment, no jump here";
    }
}

TEST(Program, BlankFormDrawsNoCurve) {
    const ProgramRun r = run("F10 Enter Enter");
    ASSERT_EQ(r.exit_status, 0) << r.summary();
    const auto screens = graphics_screens(r);
    ASSERT_EQ(screens.size(), 2u);
    for (int x = 6; x < 400; ++x) {
        if (x % 80 == 0) {
            continue;  // tick marks
        }
        SCOPED_TRACE(x);
        EXPECT_EQ(lit_rows_inside(screens[0], x), std::vector<int>{});
        const auto phase_rows = lit_rows_inside(screens[1], x);
        EXPECT_TRUE(phase_rows.empty() || phase_rows == std::vector<int>{150}) << "only the dashed zero line";
    }
}

TEST(Program, PlotKeysGoOnAndConsumeBothBytesOfAnExtendedKey) {
    struct Case {
        const char* name;
        const char* keys;
        std::size_t jobs;
    };
    const Case cases[] = {
        {"Escape and an arrow", "Esc Up", 0},
        {"other function keys", "F2 F10", 0},
        {"F1 on the magnitude screen prints, then goes on", "F1 Enter", 1},
        {"F1 on both screens gives two jobs", "F1 F1", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun r = run(std::string("1 Tab 1 F10 ") + c.keys);
        ASSERT_EQ(r.exit_status, 0) << r.summary();
        // Two keys, two screens: a scan code left over would have ended the run early.
        EXPECT_EQ(graphics_screens(r).size(), 2u);
        ASSERT_TRUE(r.final_dump);
        EXPECT_TRUE(blank_white_on_black(r.final_dump->text));
        const printing::Decoded job = printing::decode(r.printer);
        ASSERT_TRUE(job.ok()) << job.error << " at " << job.error_offset;
        std::size_t form_feeds = 0;
        for (const auto& command : job.commands) {
            form_feeds += command.kind == printing::Kind::control && command.parameter == '\f';
        }
        EXPECT_EQ(form_feeds, c.jobs);
    }
}

TEST(Program, PrintoutIsTheScreenOnThePage) {
    const ProgramRun r = run("0 1 Tab 1 F10 F1 F1");  // A = 0 + 1 z^-1: the one-sample delay
    ASSERT_EQ(r.exit_status, 0) << r.summary();
    const auto screens = graphics_screens(r);
    ASSERT_EQ(screens.size(), 2u);
    const printing::Decoded job = printing::decode(r.printer);
    ASSERT_TRUE(job.ok()) << job.error << " at " << job.error_offset;

    // The raster rows of both jobs, in order: 480 for each screen.
    std::vector<std::string> rows;
    for (const auto& command : job.commands) {
        if (command.group == 'b' && command.parameter == 'W') {
            rows.push_back(command.data);
        }
    }
    ASSERT_EQ(rows.size(), 960u);
    for (std::size_t page = 0; page < 2; ++page) {
        for (int y = 0; y < 480; ++y) {
            const std::string& row = rows[page * 480 + static_cast<std::size_t>(y)];
            ASSERT_EQ(row.size(), 79u);
            for (int x = 0; x < 632; ++x) {
                const bool dot =
                    (static_cast<unsigned char>(row[static_cast<std::size_t>(x / 8)]) >> (7 - x % 8)) & 1;
                ASSERT_EQ(dot, screens[page].at(x, y) != 0) << "page " << page << " pixel " << x << "," << y;
            }
        }
    }
}

// The screen says what the PC said; after it, one line on stderr says what is wrong.
TEST(Program, GraphicsStartFailureIsReportedOnTheScreen) {
    struct Case {
        const char* name;
        DriverFile driver;
        std::string driver_text;
        const char* message;
        std::string reason;  // stderr's line after the file's path
    };
    const std::string magic = "FILTRESP-GRAPHICS-DRIVER 1\n";
    const Case cases[] = {
        {"no driver file", DriverFile::none, "", "Graphics error: Device driver file not found (EGAVGA.BGI)",
         "no such file"},
        {"a file that does not parse", DriverFile::given, "not a driver\n",
         "Graphics error: Invalid device driver file (EGAVGA.BGI)",
         "line 1: 'not a driver' is not 'FILTRESP-GRAPHICS-DRIVER 1'"},
        {"a NUL byte", DriverFile::given, magic + std::string("2 640 480\0 16 10000\n", 21),
         "Graphics error: Invalid device driver file (EGAVGA.BGI)",
         "line 2: the height '480\\x00' is not a decimal number"},
        {"a 65535 x 65535 mode", DriverFile::given, magic + "2 65535 65535 16 10000\n",
         "Graphics error: Invalid device driver file (EGAVGA.BGI)",
         "line 2: the width 65535 is not 1 to 4096"},
        {"a byte-order mark", DriverFile::given, "\xef\xbb\xbf" + magic + "2 640 480 16 10000\n",
         "Graphics error: Invalid device driver file (EGAVGA.BGI)",
         "line 1: '\\xef\\xbb\\xbfFILTRESP-GRAPHICS-DRIVER 1' is not 'FILTRESP-GRAPHICS-DRIVER 1' (the file "
         "starts with a byte-order mark)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun r = run("1 Tab 1 F10 Enter", c.driver, c.driver_text);
        const std::string where = "'" + (std::filesystem::absolute(r.dir) / "EGAVGA.BGI").string() + "': ";
        // Without the file, the places searched after the run's folder follow.
        EXPECT_TRUE(r.err.starts_with("filtresp-script: graphics: " + where + c.reason)) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(
            r.err.ends_with(c.driver == DriverFile::none ? "EGAVGA.BGI': no such file\n" : c.reason + "\n"));
        EXPECT_EQ(r.exit_status, 1) << r.summary();
        ASSERT_EQ(r.dumps.size(), 5u) << "the one key after F10 is the halt key";
        const vpc::TextScreen& screen = r.dumps.back().text;
        EXPECT_FALSE(r.dumps.back().graphics);
        const std::string message = c.message;
        EXPECT_EQ(test_support::text_row(screen, 1, 1, static_cast<int>(message.size())), message);
        EXPECT_EQ(test_support::text_row(screen, 2, 1, 22), "Press any key to halt:");
        EXPECT_EQ(screen.cursor_row, 2);
        EXPECT_EQ(screen.cursor_column, 23);
    }
}

TEST(Program, OtherScreenSizesKeepTheLayout) {
    // 640x350 with tall pixels: the frame spans rows 4..304.
    const ProgramRun r = run("1 Tab 1 F10 Enter Enter", DriverFile::given, test_support::driver_640x350);
    ASSERT_EQ(r.exit_status, 0) << r.summary();
    const auto screens = graphics_screens(r);
    ASSERT_EQ(screens.size(), 2u);
    ASSERT_EQ(screens[0].height_px, 350);
    EXPECT_EQ(test_support::pixel_art(screens[0], 117, 2, 4, 4), "....\n....\n..FF\n..F.\n");
    EXPECT_EQ(screens[0].at(519, 304), 15);
    EXPECT_EQ(screens[0].at(200, 104), 15) << "the curve of |H| = 1 on frame row 100";
}

}  // namespace
