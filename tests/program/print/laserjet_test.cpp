#include "program/print/laserjet.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "printing/paper/pcl_decoder.h"
#include "tests/support/graphics_rig.h"
#include "tests/support/pixel_art.h"

namespace {

using namespace std::string_literals;
using test_support::driver_640x350;
using test_support::driver_640x480;
using test_support::driver_720x348;

// One printed row as the job wrote it.
struct PrintedRow {
    std::string x_text;
    std::string y_text;
    std::string data;
};
using PrintedPage = std::vector<PrintedRow>;

struct ReadBack {
    std::vector<PrintedPage> pages;
    std::string error;  // the first place where the bytes are not a printout job
};

// Walks the decoded commands through the shape every job must have: the page set-up,
// then per row the combined position, raster start, one transfer and raster end, then
// the form feed and the closing commands.
ReadBack read_back(const std::string& bytes) {
    ReadBack result;
    const auto decoded = printing::decode(bytes);
    if (!decoded.ok()) {
        result.error = decoded.error;
        return result;
    }
    const auto& commands = decoded.commands;
    std::size_t at = 0;
    const auto take = [&](const std::string& spelling) {
        if (at < commands.size() && commands[at].spelling() == spelling) {
            ++at;
            return true;
        }
        result.error = "command " + std::to_string(at) + ": expected " + spelling + ", found " +
                       (at < commands.size() ? commands[at].spelling() : "the end");
        return false;
    };
    const auto row_follows = [&] {
        return at + 1 < commands.size() && commands[at].parameterized == '&' && commands[at].group == 'a' &&
               !commands[at].joined;
    };
    while (at < commands.size()) {
        PrintedPage page;
        for (const char* spelling : {"E", "&l1H", "&l0O", "*p0X", "*p0Y", "*t100R"})
            if (!take(spelling)) return result;
        while (row_follows()) {
            const auto& across = commands[at];
            const auto& down = commands[at + 1];
            if (across.parameter != 'h' || !down.joined || down.parameter != 'V') {
                result.error = "command " + std::to_string(at) + ": not a combined position";
                return result;
            }
            PrintedRow row{across.value, down.value, {}};
            at += 2;
            if (!take("*r1A")) return result;
            const std::string count = at < commands.size() ? commands[at].value : "";
            if (!take("*b" + count + "W")) return result;
            row.data = commands[at - 1].data;
            if (!take("*rB")) return result;
            page.push_back(std::move(row));
        }
        for (const char* spelling : {"FF", "&l0O", "&l1H", "E"})
            if (!take(spelling)) return result;
        result.pages.push_back(std::move(page));
    }
    return result;
}

// What a row of the page must hold: bit 7 - j of byte b is lit when screen pixel
// 8b + j is not background.
std::string packed_row(const vpc::Framebuffer& screen, int y, int bytes) {
    std::string row;
    for (int b = 0; b < bytes; ++b) {
        unsigned value = 0;
        for (int j = 0; j < 8; ++j) value = value << 1 | (screen.at(8 * b + j, y) != 0 ? 1u : 0u);
        row += static_cast<char>(value);
    }
    return row;
}

// The decipoint texts the rows must carry: one decimal, a running sum of the step.
std::vector<std::string> row_positions(int rows, double x_aspect) {
    const double step = 7.2 / (x_aspect / 10000.0);
    std::vector<std::string> texts;
    double y = 500.0;
    for (int row = 0; row < rows; ++row, y += step) {
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, y, std::chars_format::fixed, 1).ptr;
        texts.emplace_back(text, end);
    }
    return texts;
}

// Columns x0..x0+width-1 of rows y0..y0+height-1, '#' lit and '.' blank.
std::string screen_art(const vpc::Framebuffer& screen, int x0, int y0, int width, int height) {
    return test_support::pixel_art(screen, x0, y0, width, height, test_support::ArtStyle::lit);
}

std::string paper_art(const PrintedPage& page, int x0, int y0, int width, int height) {
    std::string art;
    for (int y = y0; y < y0 + height; ++y) {
        for (int x = x0; x < x0 + width; ++x) {
            const auto byte = static_cast<unsigned char>(page.at(y).data.at(x / 8));
            art += (byte >> (7 - x % 8) & 1) != 0 ? '#' : '.';
        }
        art += '\n';
    }
    return art;
}

void plot(int x, int y) { line(x, y, x, y); }

// Lights the pixels of raster byte `column` of screen row y so that it packs to value.
void draw_byte(int column, int y, unsigned value) {
    for (int j = 0; j < 8; ++j)
        if ((value >> (7 - j) & 1) != 0) plot(8 * column + j, y);
}

class Printout : public ::testing::Test {
protected:
    void TearDown() override { stop(); }

    void stop() { rig_.reset(); }

    // A fresh machine in graphics mode, its driver file and printer file in a folder of
    // its own.
    void start(const std::string& driver_file, const std::string& printer_path = "") {
        stop();
        rig_ = std::make_unique<test_support::GraphicsRig>(driver_file, printer_path);
        ASSERT_EQ(rig_->initgraph_result(), 0) << "initgraph with " << driver_file;
    }

    std::string printed() { return rig_->printed(); }

    // The one page of the printer file, read back; fails the test when it is not one
    // well-formed job.
    PrintedPage printed_page() {
        const auto back = read_back(printed());
        EXPECT_EQ(back.error, "");
        EXPECT_EQ(back.pages.size(), 1u);
        return back.pages.empty() ? PrintedPage{} : back.pages.front();
    }

    const vpc::Framebuffer& screen() { return rig_->framebuffer(); }
    vpc::PrinterPort& printer() { return rig_->machine().printer(); }

    std::unique_ptr<test_support::GraphicsRig> rig_;
};

TEST_F(Printout, BlankScreenJobIsByteForByteTheSetUpTheRowsAndTheClosing) {
    ASSERT_NO_FATAL_FAILURE(start(driver_640x480));
    LJ_Graphic();
    const std::string bytes = printed();

    const std::string opening = "\033E\033&l1H\033&l0O\033*p0X\033*p0Y\033*t100R";
    const std::string first_row = "\033&a690.0h500.0V\033*r1A\033*b79W" + std::string(79, '\0') + "\033*rB";
    const std::string second_row = "\033&a690.0h507.2V\033*r1A\033*b79W" + std::string(79, '\0') + "\033*rB";
    const std::string last_row = "\033&a690.0h3948.8V\033*r1A\033*b79W" + std::string(79, '\0') + "\033*rB";
    const std::string closing = "\f\033&l0O\033&l1H\033E";
    EXPECT_EQ(bytes.substr(0, opening.size() + first_row.size() + second_row.size()),
              opening + first_row + second_row);
    EXPECT_EQ(bytes.substr(bytes.size() - last_row.size() - closing.size()), last_row + closing);

    const auto back = read_back(bytes);
    ASSERT_EQ(back.error, "");
    ASSERT_EQ(back.pages.size(), 1u);
    const PrintedPage& page = back.pages[0];
    ASSERT_EQ(page.size(), 480u);
    struct Spot {
        std::size_t row;
        const char* y_text;
    };
    // Row 70 is where the value grows a digit and the field width with it.
    const Spot spots[] = {{0, "500.0"},  {1, "507.2"},   {2, "514.4"},   {68, "989.6"},
                          {69, "996.8"}, {70, "1004.0"}, {71, "1011.2"}, {479, "3948.8"}};
    for (const auto& spot : spots) EXPECT_EQ(page[spot.row].y_text, spot.y_text) << "row " << spot.row;
    for (const auto& row : page) EXPECT_EQ(row.data, std::string(79, '\0'));
}

TEST_F(Printout, EveryScreenRowIsPrintedAtItsPositionFromTheFramebuffer) {
    struct Case {
        const char* name;
        std::string driver;
        int rows;
        double x_aspect;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"640x480, square pixels", driver_640x480, 480, 10000, 79},
        {"640x350, pixels taller than wide: rows stand apart", driver_640x350, 350, 7750, 79},
        {"720x348: the count follows the width", driver_720x348, 348, 6444, 89},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stop();
        ASSERT_NO_FATAL_FAILURE(start(c.driver));
        const int maxx = getmaxx();
        const int maxy = getmaxy();
        rectangle(0, 0, maxx, maxy);
        line(0, 0, maxx, maxy);
        line(maxx, 0, 0, maxy);
        LJ_Graphic();

        const PrintedPage page = printed_page();
        ASSERT_EQ(page.size(), static_cast<std::size_t>(c.rows));
        const auto positions = row_positions(c.rows, c.x_aspect);
        for (int y = 0; y < c.rows; ++y) {
            SCOPED_TRACE("row " + std::to_string(y));
            EXPECT_EQ(page[y].x_text, "690.0");
            EXPECT_EQ(page[y].y_text, positions[y]);
            ASSERT_EQ(page[y].data.size(), c.bytes);
            ASSERT_EQ(page[y].data, packed_row(screen(), y, static_cast<int>(c.bytes)));
        }
    }
}

TEST_F(Printout, PositionsOnThe640x350ScreenAreScaledByTheAspect) {
    ASSERT_NO_FATAL_FAILURE(start(driver_640x350));
    LJ_Graphic();
    const PrintedPage page = printed_page();
    ASSERT_EQ(page.size(), 350u);
    // 7.2 / 0.775 = 9.2903... decipoints from row to row.
    struct Spot {
        std::size_t row;
        const char* y_text;
    };
    const Spot spots[] = {{0, "500.0"},  {1, "509.3"},   {2, "518.6"},
                          {53, "992.4"}, {54, "1001.7"}, {349, "3742.3"}};
    for (const auto& spot : spots) EXPECT_EQ(page[spot.row].y_text, spot.y_text) << "row " << spot.row;
}

TEST_F(Printout, LeftmostPixelOfEachGroupOfEightIsTheTopBit) {
    struct Case {
        const char* name;
        std::vector<int> xs;
        std::size_t byte;
        unsigned value;
    };
    const Case cases[] = {
        {"x = 0", {0}, 0, 128},
        {"x = 7", {7}, 0, 1},
        {"x = 8 starts the next byte", {8}, 1, 128},
        {"x = 631 is the last printed pixel", {631}, 78, 1},
        {"x = 632 to 639 are never printed", {632, 633, 634, 635, 636, 637, 638, 639}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stop();
        ASSERT_NO_FATAL_FAILURE(start(driver_640x480));
        for (const int x : c.xs) plot(x, 0);
        LJ_Graphic();
        const PrintedPage page = printed_page();
        ASSERT_EQ(page.size(), 480u);
        std::string expected(79, '\0');
        expected[c.byte] = static_cast<char>(c.value);
        EXPECT_EQ(page[0].data, expected);
        for (std::size_t y = 1; y < page.size(); ++y)
            ASSERT_EQ(page[y].data, std::string(79, '\0')) << "row " << y;
    }
}

TEST_F(Printout, CornerOfThePaperShowsTheCornerOfTheScreen) {
    ASSERT_NO_FATAL_FAILURE(start(driver_640x480));
    rectangle(0, 0, 11, 3);
    line(2, 1, 5, 1);
    line(7, 2, 13, 2);
    LJ_Graphic();
    const PrintedPage page = printed_page();
    ASSERT_EQ(page.size(), 480u);
    EXPECT_EQ(paper_art(page, 0, 0, 16, 4),
              "############....\n"
              "#.####.....#....\n"
              "#......#######..\n"
              "############....\n");
    EXPECT_EQ(paper_art(page, 0, 0, 16, 4), screen_art(screen(), 0, 0, 16, 4));
}

TEST_F(Printout, RasterBytesThatLookLikeControlCodesPassUnchanged) {
    ASSERT_NO_FATAL_FAILURE(start(driver_640x480));
    // LF, CR, end of file, ESC, FF, nothing lit, everything lit; then ESC and "E" again,
    // which a translating stream would take for a reset.
    const unsigned values[] = {10, 13, 26, 27, 12, 0, 255, 27, 'E'};
    for (std::size_t column = 0; column < std::size(values); ++column)
        draw_byte(static_cast<int>(column), 5, values[column]);
    LJ_Graphic();
    const PrintedPage page = printed_page();
    ASSERT_EQ(page.size(), 480u);
    EXPECT_EQ(page[5].data.substr(0, std::size(values)), "\n\r\x1a\x1b\f\0\xff\x1b"s + "E");
    EXPECT_EQ(page[5].data, packed_row(screen(), 5, 79));
}

TEST_F(Printout, EveryColourButTheBackgroundPrintsADot) {
    ASSERT_NO_FATAL_FAILURE(start(driver_640x480));
    // The program has no call that draws in another colour than 15, so the colour
    // numbers go straight into the framebuffer, as video memory would hold them: colour
    // c at the leftmost pixel of byte c - 1 of row 3.
    auto& pixels = const_cast<vpc::Framebuffer&>(screen()).pixels;
    for (int colour = 1; colour <= 15; ++colour)
        pixels[3 * 640 + 8 * (colour - 1)] = static_cast<std::uint8_t>(colour);
    LJ_Graphic();
    const PrintedPage page = printed_page();
    ASSERT_EQ(page.size(), 480u);
    EXPECT_EQ(page[3].data, std::string(15, '\x80') + std::string(64, '\0'));
}

TEST_F(Printout, SamePageWhateverViewportWasCurrentAndEachCallAWholeJob) {
    ASSERT_NO_FATAL_FAILURE(start(driver_640x480));
    // A plot's picture: the frame drawn relative to its viewport, a label outside it.
    setviewport(120, 70, 520, 370, 0);
    rectangle(0, 0, 400, 300);
    outtextxy(-40, 146, "0.4");
    outtextxy(190, 310, "f/fN");
    setviewport(120, 70, 520, 370, 1);
    const vpc::Framebuffer before = screen();
    LJ_Graphic();
    setviewport(600, 400, 639, 479, 1);
    LJ_Graphic();

    EXPECT_EQ(screen().pixels, before.pixels);
    const std::string bytes = printed();
    ASSERT_EQ(bytes.size() % 2, 0u);
    EXPECT_EQ(bytes.substr(0, bytes.size() / 2), bytes.substr(bytes.size() / 2));
    const auto back = read_back(bytes);
    ASSERT_EQ(back.error, "");
    ASSERT_EQ(back.pages.size(), 2u);
    ASSERT_EQ(back.pages[0].size(), 480u);
    for (int y = 0; y < 480; ++y)
        ASSERT_EQ(back.pages[0][y].data, packed_row(screen(), y, 79)) << "row " << y;
    // The label left of the frame reached the paper.
    const std::string label = screen_art(screen(), 80, 216, 24, 8);
    EXPECT_NE(label.find('#'), std::string::npos);
    EXPECT_EQ(paper_art(back.pages[0], 80, 216, 24, 8), label);
}

TEST_F(Printout, LeavesTheWholeScreenAsViewport) {
    ASSERT_NO_FATAL_FAILURE(start(driver_640x480));
    setviewport(120, 70, 520, 370, 1);
    LJ_Graphic();
    // Drawn after the call, relative to the screen's own corner, and not cut at the old
    // frame: the line runs from the top-left corner over the frame's edge at x = 120.
    // Whether clipping is on cannot show here: with the whole screen as viewport both
    // stop at the screen's edge.
    line(0, 0, 200, 0);
    EXPECT_EQ(screen_art(screen(), 0, 0, 4, 2), "####\n....\n");
    EXPECT_EQ(screen_art(screen(), 118, 0, 6, 1), "######\n");
    EXPECT_EQ(screen_art(screen(), 198, 0, 4, 1), "###.\n");
}

TEST_F(Printout, PrinterOnAFullDiskStillRunsTheJobToTheEnd) {
    ASSERT_NO_FATAL_FAILURE(start(driver_640x480, "/dev/full"));
    rectangle(0, 0, 639, 479);
    const vpc::Framebuffer before = screen();
    LJ_Graphic();
    printer().flush();
    LJ_Graphic();
    printer().flush();
    EXPECT_EQ(screen().pixels, before.pixels);
    EXPECT_GT(printer().system_writes(), 0u);
}

}  // namespace
