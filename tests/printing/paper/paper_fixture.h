#pragma once
// What a printout of a screen must look like on paper, worked out from the screen and
// the positions the job wrote, independently of the renderer; and a difference between
// two pages that reads as a picture.
#include <string>
#include <vector>

#include "platform/display.h"
#include "printing/paper/printout.h"
#include "tests/support/run_program.h"

namespace printing {

// The graphics screens of a run in the order shown, each once.
std::vector<vpc::Framebuffer> distinct_screens(const test_support::ProgramRun& run);

// For each job in the stream, the decipoint value of each row's ESC &a...V.
std::vector<std::vector<double>> printed_row_positions(const std::string& stream);

// A 100 dpi US Letter page: screen pixel (x, y), for x below the printed width (the
// width less its last partial byte) and every row, at 121 + x (1/4 inch to the logical
// page, 690 decipoints to the cursor: 120.8 dots) and at the row's position below the
// 1/2 inch top margin, rounded to the page's dots.
printing::Bitmap expected_page(const vpc::Framebuffer& screen, const std::vector<double>& row_positions);

// "" when equal; else the size or the first differing dot with a picture around it.
std::string difference(const printing::Bitmap& got, const printing::Bitmap& expected);

}  // namespace printing
