/*
 * Works out what a printed page should hold and compares it with what was rendered. The screens
 * come from a run's dumps and the row positions from its printer stream; expected_page puts one
 * screen and one job's positions together into a bitmap, and difference reports where a rendered
 * page departs from it. The functions share no state.
 */
#include "tests/printing/paper/paper_fixture.h"

#include <charconv>
#include <cmath>

#include "printing/paper/pcl_decoder.h"

namespace printing {

// Only neighbours are compared: A, A, B gives A, B, while A, B, A keeps all three. Dumps without
// graphics are passed over and do not separate two equal screens.
std::vector<vpc::Framebuffer> distinct_screens(const test_support::ProgramRun& run) {
    std::vector<vpc::Framebuffer> screens;
    for (const auto& dump : run.dumps) {
        if (!dump.graphics) continue;
        if (!screens.empty() && screens.back().pixels == dump.graphics->pixels) continue;
        screens.push_back(*dump.graphics);
    }
    return screens;
}

// A reset opens a new job only if the last one has rows, so the reset that ends a job and the one
// that starts the next count once. The closing reset leaves an empty job, which is dropped at the
// end.
std::vector<std::vector<double>> printed_row_positions(const std::string& stream) {
    std::vector<std::vector<double>> jobs;
    const printing::Decoded decoded = printing::decode(stream);
    for (const auto& command : decoded.commands) {
        if (command.kind == printing::Kind::two_character && command.parameter == 'E' &&
            (jobs.empty() || !jobs.back().empty()))
            jobs.emplace_back();
        // Only a V joined to an earlier command counts, as in ESC &a690.0h500.0V; a V alone in its
        // sequence is ignored.
        if (command.joined && command.parameter == 'V' && !jobs.empty()) {
            double value = 0;
            std::from_chars(command.value.data(), command.value.data() + command.value.size(), value);
            jobs.back().push_back(value);
        }
    }
    while (!jobs.empty() && jobs.back().empty()) jobs.pop_back();
    return jobs;
}

printing::Bitmap expected_page(const vpc::Framebuffer& screen, const std::vector<double>& row_positions) {
    printing::Bitmap page;
    page.dpi = 100;
    page.width_px = 850;
    page.height_px = 1100;
    page.dots.assign(static_cast<std::size_t>(page.stride()) * page.height_px, 0);
    // At least one pixel is always left out: a width of 640 gives 639 / 8 * 8 = 632, and so does
    // 636.
    const int printed_width = (screen.width_px - 1) / 8 * 8;
    for (int y = 0; y < screen.height_px && y < static_cast<int>(row_positions.size()); ++y) {
        // There are 720 decipoints to the inch, so 7.2 to a dot, and 360 is the top margin. A row
        // at 500 lands on 860 / 7.2 = 119.4, dot 119.
        const int page_y = static_cast<int>(std::lround((360 + row_positions[y]) / 7.2));
        for (int x = 0; x < printed_width; ++x)
            if (screen.at(x, y) != 0) page.set(121 + x, page_y);
    }
    return page;
}

std::string difference(const printing::Bitmap& got, const printing::Bitmap& expected) {
    if (got.width_px != expected.width_px || got.height_px != expected.height_px)
        return "size " + std::to_string(got.width_px) + "x" + std::to_string(got.height_px) + ", expected " +
               std::to_string(expected.width_px) + "x" + std::to_string(expected.height_px);
    for (int y = 0; y < got.height_px; ++y)
        for (int x = 0; x < got.width_px; ++x) {
            if (got.at(x, y) == expected.at(x, y)) continue;
            std::string art = "first difference at (" + std::to_string(x) + ", " + std::to_string(y) +
                              "); got | expected, '#' a dot:\n";
            // The picture covers up to 7 rows of 17 dots with the difference in the middle, cut at
            // the page's edges.
            for (int yy = std::max(y - 3, 0); yy < std::min(y + 4, got.height_px); ++yy) {
                std::string left, right;
                for (int xx = std::max(x - 8, 0); xx < std::min(x + 9, got.width_px); ++xx) {
                    left += got.at(xx, yy) ? '#' : '.';
                    right += expected.at(xx, yy) ? '#' : '.';
                }
                art += left + " | " + right + "\n";
            }
            return art;
        }
    return "";
}

}  // namespace printing
