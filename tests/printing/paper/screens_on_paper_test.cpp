// The printout of each plot screen, rendered, against the screen itself: every dot of
// the page is a printed pixel of the screen at its place on the paper, and nothing else.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "printing/paper/pcl_decoder.h"
#include "printing/paper/printout.h"
#include "tests/printing/paper/paper_fixture.h"
#include "tests/support/graphics_rig.h"
#include "tests/support/run_program.h"

namespace {

using test_support::DriverFile;

// Runs the program once for each driver with the same keys, then follows the captured printer
// bytes through the renderer to page bitmaps. Each page is compared with one built from its screen
// and that page's printed row positions. Screens, pages and row positions are paired by index, so
// the magnitude screen must come first in all three.
TEST(ScreensOnPaper, EachPlotScreenIsOnItsPageDotForDotWhereTheLaserJetPutsIt) {
    struct Case {
        const char* name;
        DriverFile driver;
        const char* driver_text;
    };
    const Case cases[] = {
        {"640x480", DriverFile::standard, ""},
        {"640x350: rows stand apart", DriverFile::given, test_support::driver_640x350},
        {"720x348", DriverFile::given, test_support::driver_720x348},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::RunOptions options;
        options.keys = "1 Tab 1 F10 F1 F1";
        options.driver = c.driver;
        options.driver_text = c.driver_text;
        const test_support::ProgramRun r = test_support::run_program(options);
        ASSERT_EQ(r.exit_status, 0) << r.summary();
        const auto screens = printing::distinct_screens(r);
        ASSERT_EQ(screens.size(), 2u) << "the magnitude and the phase screens";

        const printing::Rendered rendered = printing::render(r.printer);
        ASSERT_TRUE(rendered.ok()) << rendered.error;
        // The message after << is evaluated only when the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(rendered.notes.empty()) << rendered.notes.front().text;
        ASSERT_EQ(rendered.pages.size(), 2u);
        const auto rows = printing::printed_row_positions(r.printer);
        for (std::size_t page = 0; page < 2; ++page) {
            SCOPED_TRACE(page == 0 ? "magnitude" : "phase");
            const printing::Bitmap& bitmap = rendered.pages[page].bitmap;
            // 850 by 1100 pixels at 100 dpi is a sheet of 8.5 by 11 inches.
            ASSERT_EQ(bitmap.dpi, 100);
            ASSERT_EQ(bitmap.width_px, 850);
            ASSERT_EQ(bitmap.height_px, 1100);
            const printing::Bitmap expected = printing::expected_page(screens[page], rows[page]);
            // Each set bit of the packed bytes is one dot; without this count two blank pages
            // would pass as equal.
            std::size_t dots = 0;
            for (const auto byte : expected.dots) dots += static_cast<std::size_t>(__builtin_popcount(byte));
            EXPECT_GT(dots, 2000u) << "the frame, the curve and the labels are on paper";
            ASSERT_EQ(printing::difference(bitmap, expected), "");
        }
    }
}

}  // namespace
