// The analysis's five views as pictures: what each shows lands on the pixels where it
// belongs, found in the picture by its colours alone, and every text stands inside the
// picture clear of the others, where symbol art can write it as characters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/report_files.h"
#include "frontends/script/png_image.h"
#include "pictures/analysis_views.h"
#include "tests/support/scratch_folder.h"

namespace {

using pictures::View;

constexpr std::uint8_t frame_colour = 7;
constexpr std::uint8_t magnitude_colour = 14;
constexpr std::uint8_t half_power_colour = 12;
constexpr std::uint8_t pole_colour = 12;
constexpr std::uint8_t zero_colour = 11;

analysis::Report report_of(std::vector<double> numerator, std::vector<double> denominator,
                           analysis::Options options = {}) {
    return analysis::make_report({std::move(numerator), std::move(denominator)}, options);
}

struct Point {
    double x = 0.0;
    double y = 0.0;
    int count = 0;
};

// The centre of the pixels of a colour inside a box, those of the texts left out.
Point centre_of(const pictures::ViewPicture& view, std::uint8_t colour, int left, int top, int right,
                int bottom) {
    const auto in_text = [&](int x, int y) {
        for (const auto& t : view.texts)
            if (x >= t.left_px && x < t.left_px + t.width_px() && y >= t.top_px &&
                y < t.top_px + t.height_px())
                return true;
        return false;
    };
    Point p;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (view.picture.at(x, y) == colour && !in_text(x, y)) {
                p.x += x;
                p.y += y;
                ++p.count;
            }
    if (p.count > 0) {
        p.x /= p.count;
        p.y /= p.count;
    }
    return p;
}

// The runs of a colour along a row or a column, as their middles.
std::vector<double> crossings(const vpc::Framebuffer& picture, std::uint8_t colour, int at, bool row) {
    std::vector<double> middles;
    const int length = row ? picture.width_px : picture.height_px;
    for (int i = 0; i < length;) {
        const auto pixel = [&](int k) { return row ? picture.at(k, at) : picture.at(at, k); };
        if (pixel(i) != colour) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < length && pixel(i) == colour) ++i;
        middles.push_back((start + i - 1) / 2.0);
    }
    return middles;
}

TEST(AnalysisViews, TheUnitCircleIsRoundAndEachRootLiesWhereItIsInTheZPlane) {
    struct Case {
        const char* name;
        std::vector<double> numerator, denominator;
        std::complex<double> pole;
        int multiplicity;
    };
    const Case cases[] = {
        // 1 / (1 - 0.5 z^-1) = z / (z - 0.5): a zero at 0, a pole at 0.5.
        {"one pole", {1}, {1, -0.5}, {0.5, 0.0}, 1},
        // z^2 / (z - 0.5)^2: the pole counted twice, the zero at 0 too.
        {"a double pole", {1}, {1, -1, 0.25}, {0.5, 0.0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pictures::ViewPicture view =
            pictures::view_picture(report_of(c.numerator, c.denominator), View::pole_zero, 480, 360);
        const vpc::Framebuffer& picture = view.picture;
        // The zero at the origin: the circle's centre. The circle is the nearest line of
        // its colour each side of it along its row and its column.
        const Point zero = centre_of(view, zero_colour, 0, 0, picture.width_px - 1, picture.height_px - 1);
        ASSERT_GT(zero.count, 0);
        const auto nearest = [](const std::vector<double>& runs, double from, bool before) {
            double best = before ? -1e9 : 1e9;
            for (const double r : runs)
                if (before ? r < from && r > best : r > from && r < best) best = r;
            return best;
        };
        const std::vector<double> across = crossings(picture, frame_colour, int(std::lround(zero.y)), true);
        const std::vector<double> down = crossings(picture, frame_colour, int(std::lround(zero.x)), false);
        const double left = nearest(across, zero.x, true), right = nearest(across, zero.x, false);
        const double top = nearest(down, zero.y, true), bottom = nearest(down, zero.y, false);
        const double radius = (right - left) / 2;
        EXPECT_GT(radius, 80) << "the circle fills the frame's height";
        EXPECT_NEAR((bottom - top) / 2, radius, 1.0) << "round";
        EXPECT_NEAR((left + right) / 2, zero.x, 1.0);
        EXPECT_NEAR((top + bottom) / 2, zero.y, 1.0);

        const Point pole = centre_of(view, pole_colour, int(left), int(top), int(right), int(bottom));
        ASSERT_GT(pole.count, 0);
        EXPECT_NEAR(pole.x, zero.x + c.pole.real() * radius, 1.0);
        EXPECT_NEAR(pole.y, zero.y - c.pole.imag() * radius, 1.0);
        int marked = 0;
        for (const auto& text : view.texts)
            if (text.text == std::to_string(c.multiplicity) && text.colour == pole_colour &&
                std::abs(text.left_px - pole.x) < 20 && std::abs(text.top_px - pole.y) < 20)
                ++marked;
        EXPECT_EQ(marked, c.multiplicity > 1 ? 1 : 0) << "a multiplicity is written beside its root";
    }
}

TEST(AnalysisViews, TheMagnitudeCurveMeetsTheMinus3dBLineAtTheHalfPowerFrequency) {
    struct Case {
        const char* name;
        analysis::Options options;
    };
    analysis::Options hz;
    hz.fs_hz = 8000;
    const Case cases[] = {{"f/fN", {}}, {"in Hz", hz}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 0.1 / (1 - 0.9 z^-1): 0 dB at DC, falling.
        const analysis::Report report = report_of({0.1}, {1, -0.9}, c.options);
        ASSERT_EQ(report.summary.half_power_f_over_fN.size(), 1u);
        const double f_half = report.summary.half_power_f_over_fN.front();
        const vpc::Framebuffer picture = pictures::view_picture(report, View::magnitude_db, 640, 480).picture;

        // The frame's bottom edge: the longest run of its colour.
        int frame_row = -1, frame_left = 0, frame_right = 0;
        for (int y = 0; y < picture.height_px; ++y)
            for (int x = 0, run = 0; x < picture.width_px; ++x) {
                run = picture.at(x, y) == frame_colour ? run + 1 : 0;
                if (run > frame_right - frame_left) frame_row = y, frame_left = x - run + 1, frame_right = x;
            }
        ASSERT_GT(frame_right - frame_left, 400);
        // The dashed line: the row most of whose pixels are its colour.
        int line_row = -1, most = 0;
        for (int y = 0; y < picture.height_px; ++y) {
            int count = 0;
            for (int x = frame_left; x <= frame_right; ++x) count += picture.at(x, y) == half_power_colour;
            if (count > most) most = count, line_row = y;
        }
        ASSERT_GT(most, (frame_right - frame_left) / 3);
        // Where the curve crosses the line's row, it has overwritten the line.
        const double column = frame_left + f_half * (frame_right - frame_left);
        int crossed = 0;
        for (int x = frame_left + 1; x < frame_right; ++x)
            if (picture.at(x, line_row) == magnitude_colour) {
                ++crossed;
                EXPECT_NEAR(x, column, 2.0) << "the curve meets the line at f/fN " << f_half;
            }
        EXPECT_GT(crossed, 0);
        // And the line is 3 dB below the peak's row, the curve's row at DC: not anywhere
        // the curve happens to cross it.
        int dc_row = -1;
        for (int y = 0; y < frame_row && dc_row < 0; ++y)
            if (picture.at(frame_left + 1, y) == magnitude_colour) dc_row = y;
        EXPECT_LT(dc_row, line_row);
    }
}

// Every view of a few filters and settings: drawn, its texts inside the picture and
// apart from each other, and a real PNG of it read back as the same colours.
TEST(AnalysisViews, EveryViewIsDrawnWithItsTextsInsideThePicture) {
    analysis::Options log_hz;
    log_hz.fs_hz = 48000;
    log_hz.log_frequency = true;
    struct Case {
        const char* name;
        std::vector<double> numerator, denominator;
        analysis::Options options;
        int width, height, text_size;
    };
    const Case cases[] = {
        {"butterworth",
         {0.0048, 0.0193, 0.0289, 0.0193, 0.0048},
         {1, -2.3695, 2.314, -1.0547, 0.1874},
         {},
         640,
         480,
         1},
        {"resonator, log Hz", {1, 0, -1}, {1, -1.8, 0.95}, log_hz, 488, 368, 1},
        {"comb, large", {1, 0, 0, 0, 0, 0, 0, 0, -1}, {1}, {}, 1280, 960, 2},
        {"B all zero", {1}, {0}, {}, 320, 240, 1},
        {"a delay", {0, 0, 1}, {1}, {}, 320, 240, 1},
    };
    const test_support::ScratchFolder folder("views");
    for (const Case& c : cases) {
        for (const View view : pictures::all_views) {
            SCOPED_TRACE(std::string(c.name) + ", " + pictures::view_name(view));
            const pictures::ViewPicture drawn = pictures::view_picture(
                report_of(c.numerator, c.denominator, c.options), view, c.width, c.height, c.text_size);
            ASSERT_EQ(drawn.picture.width_px, c.width);
            ASSERT_EQ(drawn.picture.height_px, c.height);
            ASSERT_FALSE(drawn.texts.empty());
            for (std::size_t i = 0; i < drawn.texts.size(); ++i) {
                const auto& a = drawn.texts[i];
                SCOPED_TRACE(a.text);
                EXPECT_GE(a.left_px, 0);
                EXPECT_GE(a.top_px, 0);
                EXPECT_LE(a.left_px + a.width_px(), c.width);
                EXPECT_LE(a.top_px + a.height_px(), c.height);
                for (std::size_t j = 0; j < i; ++j) {
                    const auto& b = drawn.texts[j];
                    const bool apart =
                        a.left_px + a.width_px() <= b.left_px || b.left_px + b.width_px() <= a.left_px ||
                        a.top_px + a.height_px() <= b.top_px || b.top_px + b.height_px() <= a.top_px;
                    EXPECT_TRUE(apart) << "meets " << b.text;
                }
            }
            const std::string png = folder.file("view.png");
            ASSERT_TRUE(frontends::script::write_png(png, drawn.picture));
            const auto back = frontends::script::read_png(png);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->pixels, drawn.picture.pixels);
        }
    }
}

}  // namespace
