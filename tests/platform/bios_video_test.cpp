#include <cstdint>
#include <string>

#include "platform/console.h"
#include "tests/support/machine_fixture.h"

namespace platform_test {
namespace {

using BiosVideo = test_support::MachineTest;

// The services act at the one cursor: the window neither offsets nor clips them.
TEST_F(BiosVideo, ServicesWorkAtTheCursorWhateverTheWindow) {
    cover_screen('.', 0x07);
    window(10, 5, 20, 8);
    gotoxy(2, 2);
    video_write_char_attr('X', 0x4E, 0, 12);
    EXPECT_EQ(text(6, 9, 24), "..XXXXXXXXXXXX..");
    EXPECT_EQ(attrs(6, 10, 12), "07 4e 4e");
    EXPECT_EQ(wherex(), 2);
    EXPECT_EQ(wherey(), 2);
    EXPECT_EQ(video_read_char_attr(0), 0x4E58);
}

TEST_F(BiosVideo, CharacterZeroIsStoredAndReadBack) {
    video_write_char_attr(0, 0x17, 0, 1);
    EXPECT_EQ(video_read_char_attr(0), 0x1700);
    clrscr();
    EXPECT_EQ(video_read_char_attr(0), 0x0720);
}

// Video memory is one run of cells, so a count past column 80 goes on in the next row,
// as on the PC; at the end of the screen it stops.
TEST_F(BiosVideo, WriteGoesOnInTheNextRowAndStopsAtTheEndOfTheScreen) {
    struct Case {
        const char* name;
        int column, row, count;
        int shown_row;
        std::string shown;     // columns 75..80 of shown_row
        std::string next_row;  // columns 1..4 of the row after it (row 1 after row 25)
    };
    const Case cases[] = {
        {"three cells", 76, 3, 3, 3, ".XXX..", "...."},
        {"past column 80", 78, 3, 5, 3, "...XXX", "XX.."},
        {"past the last cell of the screen", 79, 25, 100, 25, "....XX", "...."},
        {"count 0", 76, 3, 0, 3, "......", "...."},
        {"negative count", 76, 3, -4, 3, "......", "...."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cover_screen('.', 0x07);
        gotoxy(c.column, c.row);
        video_write_char_attr('X', 0x70, 0, c.count);
        EXPECT_EQ(text(c.shown_row, 75, 80), c.shown);
        EXPECT_EQ(text(c.shown_row % 25 + 1, 1, 4), c.next_row);
        EXPECT_EQ(wherex(), c.column);
        EXPECT_EQ(wherey(), c.row);
    }
}

TEST_F(BiosVideo, PagesOtherThanZeroDoNotExist) {
    cover_screen('.', 0x07);
    video_write_char_attr('X', 0x4E, 1, 5);
    EXPECT_EQ(text(1, 1, 6), "......");
    EXPECT_EQ(video_read_char_attr(1), 0);
}

}  // namespace
}  // namespace platform_test
