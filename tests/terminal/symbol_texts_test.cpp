// The plots' texts in symbol art at every size of the art: never two of them running
// together, none lost where the plots are usually seen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures/images.h"
#include "platform/graphics.h"
#include "program/plot/plot.h"
#include "tests/support/graphics_rig.h"

namespace pictures {
namespace {

struct Mode {
    const char* name;
    const char* driver_file;
};

// The texts on record after the magnitude screen and after the phase screen, of 1 + z^-1.
struct PlotTexts {
    std::vector<GraphicsText> magnitude;
    std::vector<GraphicsText> phase;
    int width_px = 0;
    int height_px = 0;
};

PlotTexts plot_texts(const Mode& mode) {
    test_support::GraphicsRig rig(mode.driver_file);
    PlotTexts texts;
    if (!rig.started()) return texts;
    const double A[11] = {1, 1};
    const double B[11] = {1};
    const PlotFrame frame = frame_of(getmaxx(), getmaxy());
    magnitude_screen(A, B, frame);
    texts.magnitude = rig.machine().graphics().texts();
    phase_screen(A, B, frame, getmaxy());
    texts.phase = rig.machine().graphics().texts();
    texts.width_px = rig.framebuffer().width_px;
    texts.height_px = rig.framebuffer().height_px;
    return texts;
}

struct Cell {
    int column, row;
    bool operator==(const Cell&) const = default;
};

std::vector<Cell> cells_of(const TextCells& at) {
    std::vector<Cell> cells;
    for (int i = 0; i < static_cast<int>(at.text->text.size()); ++i)
        cells.push_back(at.text->vertical ? Cell{at.column, at.row + i} : Cell{at.column + i, at.row});
    return cells;
}

// The cells just before and after it, as it is read.
std::vector<Cell> ends_of(const TextCells& at) {
    const int length = static_cast<int>(at.text->text.size());
    if (at.text->vertical) return {{at.column, at.row - 1}, {at.column, at.row + length}};
    return {{at.column - 1, at.row}, {at.column + length, at.row}};
}

std::string describe(const TextCells& at) {
    return "'" + at.text->text + "' at " + std::to_string(at.column) + "," + std::to_string(at.row);
}

// Every art size from a postage stamp to a wall of cells (the 640 x 480 screen's at
// each size up to 400 x 150, the other modes' at a third of them): the texts written stay
// in the art, none covers another, and a blank cell stands before and after each where
// it is read, so no two run together.
TEST(SymbolTextCells, NoTwoTextsMeetAtAnySize) {
    const Mode modes[] = {{"640x480", test_support::driver_640x480},
                          {"640x350", test_support::driver_640x350},
                          {"720x348", test_support::driver_720x348}};
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        const PlotTexts texts = plot_texts(mode);
        ASSERT_FALSE(texts.magnitude.empty());
        const int step = mode.driver_file == test_support::driver_640x480 ? 1 : 3;
        for (const std::vector<GraphicsText>* screen : {&texts.magnitude, &texts.phase}) {
            for (int rows = 1; rows <= 150; ++rows)
                for (int columns = 1; columns <= 400; columns += step) {
                    const std::vector<TextCells> placed =
                        text_cells(*screen, columns, rows, texts.width_px, texts.height_px);
                    // Which text each cell holds, -1 for none.
                    std::vector<int> grid(static_cast<std::size_t>(columns) * rows, -1);
                    const auto at = [&](const Cell& cell) {
                        return cell.column < 0 || cell.row < 0 || cell.column >= columns || cell.row >= rows
                                   ? -1
                                   : grid[static_cast<std::size_t>(cell.row) * columns + cell.column];
                    };
                    for (std::size_t i = 0; i < placed.size(); ++i)
                        for (const Cell& cell : cells_of(placed[i])) {
                            ASSERT_TRUE(cell.column >= 0 && cell.column < columns && cell.row >= 0 &&
                                        cell.row < rows)
                                << describe(placed[i]) << " outside " << columns << " x " << rows;
                            ASSERT_EQ(at(cell), -1)
                                << describe(placed[i]) << " covers another at " << columns << " x " << rows;
                            grid[static_cast<std::size_t>(cell.row) * columns + cell.column] =
                                static_cast<int>(i);
                        }
                    for (std::size_t i = 0; i < placed.size(); ++i)
                        for (const Cell& end : ends_of(placed[i]))
                            ASSERT_EQ(at(end), -1) << describe(placed[i]) << " runs into "
                                                   << describe(placed[static_cast<std::size_t>(at(end))])
                                                   << " at " << columns << " x " << rows;
                }
        }
    }
}

// Where terminals open (80 x 24 and 80 x 25, their pictures 64 x 24 and 67 x 25 cells) and
// larger, every text of both plots is written; the ones that met step aside, not away.
TEST(SymbolTextCells, EveryTextIsWrittenAtUsualSizes) {
    const PlotTexts texts = plot_texts({"640x480", test_support::driver_640x480});
    ASSERT_FALSE(texts.magnitude.empty());
    struct Size {
        int columns, rows;
    };
    for (const Size size : {Size{64, 24}, Size{67, 25}, Size{85, 32}, Size{133, 50}, Size{267, 100}}) {
        SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
        EXPECT_EQ(
            text_cells(texts.magnitude, size.columns, size.rows, texts.width_px, texts.height_px).size(),
            texts.magnitude.size());
        EXPECT_EQ(text_cells(texts.phase, size.columns, size.rows, texts.width_px, texts.height_px).size(),
                  texts.phase.size());
    }
}

// At 80 x 24 the label 0.0 of the magnitude's scale and -1.57 of the phase's would end
// against the 0 under the frame's corner and read 0.00 and -1.570: drawn after the 0,
// they step one cell to the left.
TEST(SymbolTextCells, TheLaterOfTwoTextsStepsAside) {
    const PlotTexts texts = plot_texts({"640x480", test_support::driver_640x480});
    ASSERT_FALSE(texts.magnitude.empty());
    const auto find = [](const std::vector<TextCells>& placed, const std::string& text) {
        for (const TextCells& at : placed)
            if (at.text->text == text && !at.text->vertical) return std::optional<TextCells>(at);
        return std::optional<TextCells>();
    };
    const std::vector<TextCells> magnitude =
        text_cells(texts.magnitude, 64, 24, texts.width_px, texts.height_px);
    const auto zero = find(magnitude, "0");
    const auto bottom = find(magnitude, "0.0");
    const auto half = find(magnitude, "0.5");
    ASSERT_TRUE(zero && bottom && half);
    EXPECT_EQ(zero->column, 11);
    EXPECT_EQ(bottom->column, 7) << "one cell left of where it would stand";
    EXPECT_EQ(half->column, 8) << "the labels above, undisturbed";
    const std::vector<TextCells> phase = text_cells(texts.phase, 64, 24, texts.width_px, texts.height_px);
    const auto minus = find(phase, "-1.57");
    ASSERT_TRUE(minus);
    EXPECT_EQ(minus->column, 5);
}

}  // namespace
}  // namespace pictures
