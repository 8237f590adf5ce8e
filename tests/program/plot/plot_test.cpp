#include "program/plot/plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "tests/support/graphics_rig.h"
#include "tests/support/pixel_art.h"
#include "tests/support/reference_csv.h"

namespace {

struct Mode {
    const char* name;
    const char* driver_file;
};

const Mode vga{"640x480", test_support::driver_640x480};
const Mode ega{"640x350", test_support::driver_640x350};
const Mode herc{"720x348", test_support::driver_720x348};

using Coefficients = double[11];

// The plot screens drawn on a fresh machine in graphics mode, and ways to look at them.
class Screen {
public:
    explicit Screen(const Mode& mode) : rig_(mode.driver_file) {
        frame = frame_of(getmaxx(), getmaxy());
        maxy = getmaxy();
    }

    bool started() const { return rig_.started(); }
    const vpc::Framebuffer& fb() { return rig_.framebuffer(); }
    const std::vector<vpc::GraphicsText>& texts() { return rig_.machine().graphics().texts(); }

    void magnitude(const double A[11], const double B[11]) { magnitude_screen(A, B, frame); }
    void both(const double A[11], const double B[11]) {
        magnitude_screen(A, B, frame);
        phase_screen(A, B, frame, maxy);
    }
    void phase(const double A[11], const double B[11]) { phase_screen(A, B, frame, maxy); }

    // In frame coordinates, false off the screen.
    bool lit(int x, int y) {
        const int sx = frame.left + x;
        const int sy = frame.top + y;
        return sx >= 0 && sy >= 0 && sx < fb().width_px && sy < fb().height_px && fb().at(sx, sy) != 0;
    }

    // Screen coordinates; '#' lit, '.' background.
    std::string art(int x0, int y0, int width, int height) {
        return test_support::pixel_art(fb(), x0, y0, width, height, test_support::ArtStyle::lit);
    }

    PlotFrame frame;
    int maxy = 0;

private:
    test_support::GraphicsRig rig_;
};

// One text as outtextxy alone draws it on a blank screen of the same mode, with the
// viewport on the frame and clipping off, as the plots place their texts.
struct Text {
    const char* text;
    int x;
    int y;
    int horiz;
    int direction;
};

std::vector<std::uint8_t> drawn_alone(const Mode& mode, const Text& t) {
    vpc::Graphics graphics;
    const test_support::DriverFolder folder(mode.driver_file);
    int gdriver = DETECT;
    int gmode = 0;
    graphics.initgraph(&gdriver, &gmode, folder.path().c_str());
    EXPECT_EQ(graphics.graphresult(), 0);
    const PlotFrame f = frame_of(graphics.getmaxx(), graphics.getmaxy());
    graphics.setviewport(f.left, f.top, f.right, f.bottom, 0);
    graphics.settextjustify(t.horiz, 1);
    graphics.settextstyle(0, t.direction, 1);
    graphics.outtextxy(t.x, t.y, t.text);
    return graphics.framebuffer().pixels;
}

// Inside the frame, what the screen draws whatever the filter: tick marks, and on the
// phase screen the dashed zero line.
bool fixture_pixel(int x, int y, bool phase) {
    const bool x_tick = x % 80 == 0 && y >= 292;
    const bool y_tick = !phase && (y == 100 || y == 200) && x <= 5;
    return x_tick || y_tick || (phase && y == 150);
}

// The curve's lit rows in frame column x, rows 1..299 (0 and 300 are the outline).
std::vector<int> curve_rows(Screen& screen, int x, bool phase) {
    std::vector<int> rows;
    for (int y = 1; y <= 299; ++y)
        if (screen.lit(x, y) && !fixture_pixel(x, y, phase)) rows.push_back(y);
    return rows;
}

TEST(PlotFrame, FollowsTheScreenSize) {
    struct Case {
        int maxx, maxy;
        PlotFrame frame;
    };
    const Case cases[] = {
        {639, 479, {119, 69, 519, 369}},
        {639, 349, {119, 4, 519, 304}},
        {719, 347, {159, 3, 559, 303}},
    };
    for (const auto& c : cases) {
        const PlotFrame f = frame_of(c.maxx, c.maxy);
        EXPECT_EQ(f.left, c.frame.left);
        EXPECT_EQ(f.top, c.frame.top);
        EXPECT_EQ(f.right, c.frame.right);
        EXPECT_EQ(f.bottom, c.frame.bottom);
    }
}

TEST(PlotScreen, FrameOutlineStandsAtItsCornersOnEveryMode) {
    struct Case {
        const Mode& mode;
        int left, top, right, bottom;
    };
    const Case cases[] = {
        {vga, 119, 69, 519, 369},
        {ega, 119, 4, 519, 304},
        {herc, 159, 3, 559, 303},
    };
    const Coefficients one = {1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode.name);
        Screen screen(c.mode);
        ASSERT_TRUE(screen.started());
        screen.magnitude(one, one);
        // The top-left corner: the outline, and the y tick at row 100 far below.
        EXPECT_EQ(screen.art(c.left - 2, c.top - 2, 12, 4),
                  "............\n"
                  "............\n"
                  "..##########\n"
                  "..#.........\n");
        // The bottom-right corner: the last x tick runs up the right edge.
        EXPECT_EQ(screen.art(c.right - 9, c.bottom - 1, 12, 3),
                  ".........#..\n"
                  "##########..\n"
                  "............\n");
        for (int x = c.left; x <= c.right; ++x) {
            EXPECT_TRUE(screen.fb().at(x, c.top) && screen.fb().at(x, c.bottom)) << "x = " << x;
            EXPECT_FALSE(screen.fb().at(x, c.top - 1) || screen.fb().at(x, c.bottom + 1)) << "x = " << x;
        }
        for (int y = c.top; y <= c.bottom; ++y) {
            EXPECT_TRUE(screen.fb().at(c.left, y) && screen.fb().at(c.right, y)) << "y = " << y;
            EXPECT_FALSE(screen.fb().at(c.left - 1, y) || screen.fb().at(c.right + 1, y)) << "y = " << y;
        }
    }
}

// Column by column against rows computed outside this project. A segment from column
// x - 1 to x lights rows between its two ends only, so the curve's pixels in column x
// lie between the lowest and highest of Y[x - 1], Y[x], Y[x + 1], and include Y[x];
// where the curve moves at most one row a column, Y[x] is all there is.
TEST(PlotScreen, CurvesFollowTheReferenceRows) {
    struct Case {
        const char* file;
        Coefficients A;
        Coefficients B;
        bool phase;
    };
    const Case cases[] = {
        {"F1.csv", {1}, {1}, false},
        {"F1.csv", {1}, {1}, true},
        {"F2.csv", {0, 1}, {1}, false},
        {"F2.csv", {0, 1}, {1}, true},
        {"F3.csv", {1, 1}, {1}, false},
        {"F3.csv", {1, 1}, {1}, true},
        // every coefficient of both, as tests/response has it
        {"F4.csv",
         {0.5, -1, 0.25, 2, -0.75, 1.5, 0.125, -2, 0.3, 1, -0.6},
         {1, -0.9, 0.81, -0.3, 0.2, 0.1, -0.05, 0.02, 0.01, -0.01, 0.005},
         false},
        {"F4.csv",
         {0.5, -1, 0.25, 2, -0.75, 1.5, 0.125, -2, 0.3, 1, -0.6},
         {1, -0.9, 0.81, -0.3, 0.2, 0.1, -0.05, 0.02, 0.01, -0.01, 0.005},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.phase ? ", phase" : ", magnitude"));
        const auto rows = reference::read(c.file);
        ASSERT_EQ(rows.size(), 400u);
        std::vector<int> Y(401);
        for (const auto& row : rows) Y[row.k] = c.phase ? row.Y_phase : row.Y_mag;
        Screen screen(vga);
        ASSERT_TRUE(screen.started());
        if (c.phase)
            screen.both(c.A, c.B);
        else
            screen.magnitude(c.A, c.B);
        for (int x = 1; x <= 399; ++x) {
            SCOPED_TRACE("x = " + std::to_string(x));
            const int before = Y[std::max(x - 1, 1)];  // column 0 has no row
            const int low = std::min({before, Y[x], Y[x + 1]});
            const int high = std::max({before, Y[x], Y[x + 1]});
            const auto lit = curve_rows(screen, x, c.phase);
            for (int y : lit) EXPECT_TRUE(y >= low && y <= high) << "stray row " << y;
            if (Y[x] >= 1 && Y[x] <= 299) {
                EXPECT_TRUE(screen.lit(x, Y[x])) << "row " << Y[x] << " missing";
                const bool gentle = std::abs(Y[x] - before) <= 1 && std::abs(Y[x + 1] - Y[x]) <= 1;
                if (gentle && !fixture_pixel(x, Y[x], c.phase)) {
                    EXPECT_EQ(lit, std::vector<int>{Y[x]});
                }
            }
        }
    }
}

TEST(PlotScreen, OneSampleDelayJumpsFromTheBottomToTheTopEdge) {
    const Coefficients A = {0, 1};
    const Coefficients B = {1};
    Screen screen(vga);
    ASSERT_TRUE(screen.started());
    screen.both(A, B);
    const int left = screen.frame.left;
    const int top = screen.frame.top;
    // Frame columns 196..207: the curve reaches the bottom edge at x = 200, and the
    // segment to (201, 0) climbs the whole height.
    EXPECT_EQ(screen.art(left + 196, top + 296, 12, 6),
              "....#.......\n"
              "##..#.......\n"
              "..#.#.......\n"
              "...##.......\n"
              "############\n"
              "............\n");
    EXPECT_EQ(screen.art(left + 196, top - 1, 12, 4),
              "............\n"
              "############\n"
              ".....##.....\n"
              ".....#.##...\n");
    for (int y = 1; y <= 299; ++y)
        EXPECT_TRUE(screen.lit(200, y) || screen.lit(201, y)) << "gap in the jump at row " << y;
    // At x = 400 (the right edge) the phase is 5.4e-8, just above 0: row 149, one above
    // the zero line, as at x = 399.
    EXPECT_EQ(curve_rows(screen, 399, true), std::vector<int>{149});
}

TEST(PlotScreen, OnePlusDelayEntersAtTheTopEdgeNearPoint46) {
    const Coefficients A = {1, 1};
    const Coefficients B = {1};
    Screen screen(vga);
    ASSERT_TRUE(screen.started());
    screen.magnitude(A, B);
    int first = 0;
    for (int x = 1; x <= 399 && first == 0; ++x)
        if (!curve_rows(screen, x, false).empty()) first = x;
    // 1.5002 at x = 184 (f/fN = 0.46) truncates to row 0, the top edge; the next rows
    // are 0 and 2, so the curve shows inside from x = 185 or 186 on.
    EXPECT_GE(first, 185);
    EXPECT_LE(first, 186);
    EXPECT_TRUE(screen.lit(first, 1));
    // The curve comes down to the bottom edge on the right.
    EXPECT_TRUE(screen.lit(399, 299) || screen.lit(399, 300));
}

// Clipping is on for the curve: 2 cos(w/2) runs above 1.5 up to f/fN = 0.46, and of
// that nothing may reach the rows above the frame, on 640x350 only four of them.
TEST(PlotScreen, ACurveAboveTheFrameLeavesNothingAboveIt) {
    const Coefficients A = {1, 1};
    const Coefficients B = {1};
    for (const Mode* mode : {&vga, &ega}) {
        SCOPED_TRACE(mode->name);
        Screen screen(*mode);
        ASSERT_TRUE(screen.started());
        screen.magnitude(A, B);
        int lit_above = 0;
        for (int y = 0; y < screen.frame.top; ++y)
            for (int x = screen.frame.left; x <= screen.frame.right; ++x)
                lit_above += screen.fb().at(x, y) != 0;
        EXPECT_EQ(lit_above, 0);
        EXPECT_TRUE(screen.lit(1, 0)) << "the clipped part runs along the top edge";
    }
}

// With no curve inside the frame, the tick marks are all there is, each of its length:
// x ticks 8 rows up from the bottom edge, y ticks 5 columns in from the left edge; the
// phase screen has no y ticks.
TEST(PlotScreen, TickMarksAreAllThatStandsInsideAnEmptyFrame) {
    const Coefficients blank = {};
    for (bool phase : {false, true}) {
        SCOPED_TRACE(phase ? "phase" : "magnitude");
        Screen screen(vga);
        ASSERT_TRUE(screen.started());
        if (phase)
            screen.both(blank, blank);
        else
            screen.magnitude(blank, blank);
        int wrong = 0;
        for (int y = 1; y <= 299; ++y)
            for (int x = 1; x <= 399; ++x) {
                if (phase && y == 150) continue;  // the dashed zero line
                if (screen.lit(x, y) != fixture_pixel(x, y, phase) && ++wrong <= 5)
                    ADD_FAILURE() << "(" << x << ", " << y << ")";
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Truncation toward zero, not rounding: 300 - 200 * 0.0025 = 299.5 is row 299, and
// 300 - 200 * 0.0074 = 298.52 is row 298.
TEST(PlotScreen, ConstantMagnitudesTruncateToTheirRows) {
    struct Case {
        double gain;
        int row;
    };
    const Case cases[] = {{0.0025, 299}, {0.0074, 298}, {0.5, 200}, {1.0, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gain);
        const Coefficients A = {c.gain};
        const Coefficients B = {1};
        Screen screen(vga);
        ASSERT_TRUE(screen.started());
        screen.magnitude(A, B);
        for (int x = 1; x <= 399; ++x) {
            const auto expected =
                fixture_pixel(x, c.row, false) ? std::vector<int>{} : std::vector<int>{c.row};
            EXPECT_EQ(curve_rows(screen, x, false), expected) << "x = " << x;
        }
    }
}

// The limits of the response reach the screens: no curve, no stray pixel, no crash.
TEST(PlotScreen, BlankFieldsDrawNoCurveInsideTheFrame) {
    struct Case {
        const char* name;
        Coefficients A;
        Coefficients B;
    };
    const Case cases[] = {
        {"all fields blank", {}, {}},
        {"denominator blank", {1, -0.5}, {}},
        // magnitude 0: the curve lies on the outline's bottom row
        {"numerator blank", {}, {1, 0.25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool phase : {false, true}) {
            SCOPED_TRACE(phase ? "phase" : "magnitude");
            Screen screen(vga);
            ASSERT_TRUE(screen.started());
            if (phase)
                screen.both(c.A, c.B);
            else
                screen.magnitude(c.A, c.B);
            for (int x = 1; x <= 399; ++x) EXPECT_TRUE(curve_rows(screen, x, phase).empty()) << x;
            if (phase) {
                bool gap_in_zero_line = false;
                for (int x = 1; x <= 399; ++x) gap_in_zero_line |= !screen.lit(x, 150);
                EXPECT_TRUE(gap_in_zero_line) << "a phase of 0 was drawn over the dashes";
            }
        }
    }
}

// Each text's pixels, within a pixel around them, match outtextxy on a blank screen.
TEST(PlotScreen, MagnitudeTextsStandWhereTheirPointsAndJustificationPutThem) {
    const Text texts[] = {
        {"Normalized Frequency = f/fN", 200, 330, 1, 0},
        {"F1 for PRINTOUT      ENTER to continue", 200, 345, 1, 0},
        {"0", 0, 310, 1, 0},
        {"0.2", 80, 310, 1, 0},
        {"0.4", 160, 310, 1, 0},
        {"0.6", 240, 310, 1, 0},
        {"0.8", 320, 310, 1, 0},
        {"1", 400, 310, 1, 0},
        {"Magnitude", -75, 150, 1, 1},
        {"0.0", -10, 300, 2, 0},
        {"0.5", -10, 200, 2, 0},
        {"1.0", -10, 100, 2, 0},
        {"1.5", -10, 0, 2, 0},
    };
    const Coefficients one = {1};
    for (const Mode* mode : {&vga, &ega}) {
        Screen screen(*mode);
        ASSERT_TRUE(screen.started());
        screen.magnitude(one, one);
        const auto& fb = screen.fb();
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(mode->name) + ": " + t.text);
            const auto alone = drawn_alone(*mode, t);
            ASSERT_EQ(alone.size(), fb.pixels.size());
            int x0 = fb.width_px, y0 = fb.height_px, x1 = -1, y1 = -1;
            for (int y = 0; y < fb.height_px; ++y)
                for (int x = 0; x < fb.width_px; ++x)
                    if (alone[static_cast<std::size_t>(y) * fb.width_px + x]) {
                        x0 = std::min(x0, x), x1 = std::max(x1, x);
                        y0 = std::min(y0, y), y1 = std::max(y1, y);
                    }
            ASSERT_GE(x1, 0) << "outtextxy drew nothing";
            for (int y = std::max(y0 - 1, 0); y <= std::min(y1 + 1, fb.height_px - 1); ++y)
                for (int x = std::max(x0 - 1, 0); x <= std::min(x1 + 1, fb.width_px - 1); ++x)
                    ASSERT_EQ(fb.at(x, y) != 0, alone[static_cast<std::size_t>(y) * fb.width_px + x] != 0)
                        << "at (" << x << ", " << y << ")";
        }
    }
}

// Left of the frame the phase screen shows its own texts, what the cleared strip
// (screen columns 0..115) did not reach, and the left half of the tick label "0".
TEST(PlotScreen, PhaseScreenLeavesOnlyItsTextsAndWhatTheStripMissesLeftOfTheFrame) {
    const Text magnitude_texts[] = {
        {"0", 0, 310, 1, 0},     {"Magnitude", -75, 150, 1, 1}, {"0.0", -10, 300, 2, 0},
        {"0.5", -10, 200, 2, 0}, {"1.0", -10, 100, 2, 0},       {"1.5", -10, 0, 2, 0},
    };
    const Text phase_texts[] = {
        {"1.57", -15, 0, 2, 0},
        {"0.0", -15, 150, 2, 0},
        {"-1.57", -15, 300, 2, 0},
        {"RADIANS", -75, 150, 2, 1},
    };
    struct Case {
        const Mode& mode;
        bool magnitude_labels_stay;
    };
    const Case cases[] = {{vga, false}, {ega, false}, {herc, true}};
    const Coefficients one = {1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode.name);
        Screen screen(c.mode);
        ASSERT_TRUE(screen.started());
        screen.both(one, one);
        const auto& fb = screen.fb();
        std::vector<bool> expected(fb.pixels.size());
        std::vector<bool> leftover(fb.pixels.size());
        for (const auto& t : magnitude_texts) {
            const auto alone = drawn_alone(c.mode, t);
            for (std::size_t i = 0; i < alone.size(); ++i)
                if (alone[i] && static_cast<int>(i % fb.width_px) > 115) leftover[i] = expected[i] = true;
        }
        for (const auto& t : phase_texts) {
            const auto alone = drawn_alone(c.mode, t);
            for (std::size_t i = 0; i < alone.size(); ++i) expected[i] = expected[i] || alone[i];
        }
        int leftover_pixels = 0;
        for (int y = 0; y < fb.height_px; ++y)
            for (int x = 0; x < screen.frame.left; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * fb.width_px + x;
                ASSERT_EQ(fb.pixels[i] != 0, expected[i]) << "at (" << x << ", " << y << ")";
                leftover_pixels += leftover[i] && y < screen.frame.bottom;
            }
        // Above the tick labels: on 640 wide nothing of the magnitude texts is left,
        // on 720 the labels right-aligned at column 149 are.
        EXPECT_EQ(leftover_pixels > 0, c.magnitude_labels_stay);
    }
}

// Beside the pixels the screen keeps its texts for front ends that cannot show them
// legibly: every text of the magnitude screen, then on the phase screen those the strip
// did not clear or the phase labels did not cover.
TEST(PlotScreen, TextsOnRecordAreThoseTheScreenShows) {
    const std::vector<std::string> magnitude = {"Normalized Frequency = f/fN",
                                                "F1 for PRINTOUT      ENTER to continue",
                                                "0",
                                                "0.2",
                                                "0.4",
                                                "0.6",
                                                "0.8",
                                                "1",
                                                "Magnitude",
                                                "0.0",
                                                "0.5",
                                                "1.0",
                                                "1.5"};
    const std::vector<std::string> kept = {"Normalized Frequency = f/fN",
                                           "F1 for PRINTOUT      ENTER to continue",
                                           "0",
                                           "0.2",
                                           "0.4",
                                           "0.6",
                                           "0.8",
                                           "1"};
    std::vector<std::string> phase_640 = kept, phase_720 = kept;
    phase_640.insert(phase_640.end(), {"1.57", "0.0", "-1.57", "RADIANS"});
    phase_720.insert(phase_720.end(), {"0.5", "1.0", "1.57", "0.0", "-1.57", "RADIANS"});
    struct Case {
        const Mode& mode;
        const std::vector<std::string>& phase;
    };
    const Case cases[] = {{vga, phase_640}, {ega, phase_640}, {herc, phase_720}};
    const Coefficients one = {1};
    const auto strings = [](const std::vector<vpc::GraphicsText>& texts) {
        std::vector<std::string> out;
        for (const auto& t : texts) out.push_back(t.text);
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode.name);
        Screen screen(c.mode);
        ASSERT_TRUE(screen.started());
        screen.magnitude(one, one);
        EXPECT_EQ(strings(screen.texts()), magnitude);
        ASSERT_EQ(screen.texts().size(), magnitude.size());
        const vpc::GraphicsText& prompt = screen.texts()[1];
        EXPECT_EQ(prompt.left_px, screen.frame.left + 200 - 38 * 4);
        EXPECT_EQ(prompt.top_px, screen.frame.top + 345 - 4);
        const vpc::GraphicsText& label = screen.texts()[9];
        EXPECT_EQ(label.left_px, screen.frame.left - 10 - 24) << "0.0 ends in the column before its point";
        EXPECT_EQ(label.horiz, 2);
        EXPECT_TRUE(screen.texts()[8].vertical) << "Magnitude";
        screen.phase(one, one);
        EXPECT_EQ(strings(screen.texts()), c.phase);
    }
}

}  // namespace
