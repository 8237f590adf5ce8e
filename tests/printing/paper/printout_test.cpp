/*
 * Renders hand-written PCL jobs and checks the resulting pages dot by dot, along with the notes,
 * the errors and the offsets they name. The jobs are put together from a few shared strings, and
 * many expected offsets depend on the exact lengths of those. The early tests pin down where dots
 * land and when a page is ejected; the later ones feed broken or extreme streams and check that
 * the output stays bounded.
 */
#include "printing/paper/printout.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

// The dots of a page as "x,y" in reading order, so a misplaced dot reads as numbers.
std::vector<std::pair<int, int>> dots_of(const printing::Bitmap& page) {
    // Rows are the outer loop, and the lists are compared as vectors, so expected dots must be
    // written top to bottom and, within a row, left to right.
    std::vector<std::pair<int, int>> dots;
    for (int y = 0; y < page.height_px; ++y)
        for (int x = 0; x < page.width_px; ++x)
            if (page.at(x, y)) dots.emplace_back(x, y);
    return dots;
}

// Two bytes long, with the resolution command below taking seven. Offsets in the tests count on
// both.
const std::string reset = "\033E";
const std::string at_100_dpi = "\033*t100R";

// The count comes from the string's size, so bytes of value 0 are sent too, provided the caller
// built the string with the s suffix; a plain literal would be cut at the first one.
std::string row(const std::string& bytes) { return "\033*b" + std::to_string(bytes.size()) + "W" + bytes; }

TEST(Printout, DotsLandWhereTheLaserJetPutsThem) {
    using Dots = std::vector<std::pair<int, int>>;
    // Each job must give exactly one page and no notes. Several have no form feed and rely on the
    // end of the stream to eject a page that has been marked.
    struct Case {
        const char* name;
        std::string job;
        int dpi;
        Dots dots;
    };
    // Positions are added to the origin before rounding. At 100 dpi the origin is (25, 50), so 690
    // decipoints across give 25 + 95.83, dot 121, and 500 down give 50 + 69.44, dot 119. Halves
    // round up: at 75 dpi the origin is (18.75, 37.5), dot (19, 38). In the packed rows,
    // run-length 01 81 means 81 twice. In TIFF, 00 80 is one literal byte and ff 01 is 01 twice.
    // The delta row 01 40 replaces only byte 1, so dot 25 stays from the row above and dot 34 is
    // new.
    const Case cases[] = {
        // The cursor's origin: the logical page's left edge, 1/4 inch in, and the top
        // margin, 1/2 inch down.
        {"origin",
         reset + at_100_dpi + "\033*p0X\033*p0Y\033*r1A" + row("\x80") + "\033*rB\f",
         100,
         {{25, 50}}},
        {"leftmost dot is the top bit, eight to a byte",
         reset + at_100_dpi + "\033*r1A" + row("\x41\x01") + "\f",
         100,
         {{26, 50}, {32, 50}, {40, 50}}},
        {"decipoints: 720 to the inch",
         reset + at_100_dpi + "\033&a720h360V\033*r1A" + row("\x80") + "\f",
         100,
         {{125, 100}}},
        {"fractions of a dot round to the nearest",
         reset + at_100_dpi + "\033&a690.0h500.0V\033*r1A" + row("\x80") + "\f",
         100,
         {{121, 119}}},
        {"PCL units: 300 to the inch unless ESC &u says",
         reset + at_100_dpi + "\033*p300x150Y\033*r1A" + row("\x80"),
         100,
         {{125, 100}}},
        {"ESC &u600D halves them",
         reset + at_100_dpi + "\033&u600D\033*p300X\033*r1A" + row("\x80"),
         100,
         {{75, 50}}},
        {"relative moves",
         reset + at_100_dpi + "\033&a720H\033&a-360h+72V\033*r1A" + row("\x80"),
         100,
         {{75, 60}}},
        {"ESC *r0A starts at the logical page's left edge",
         reset + at_100_dpi + "\033&a720H\033*r0A" + row("\x80"),
         100,
         {{25, 50}}},
        {"each row one dot lower",
         reset + at_100_dpi + "\033*r1A" + row("\x80") + row("\x40") + row("\x20"),
         100,
         {{25, 50}, {26, 51}, {27, 52}}},
        {"ESC *b#Y skips rows", reset + at_100_dpi + "\033*r1A\033*b2Y" + row("\x80"), 100, {{25, 52}}},
        {"a top margin of one line (1/6 inch) from ESC &l1E",
         reset + at_100_dpi + "\033&l1E\033*r1A" + row("\x80"),
         100,
         {{25, 17}}},
        {"300 dpi", reset + "\033*t300R\033*r1A" + row("\x80"), 300, {{75, 150}}},
        {"75 dpi is the default", reset + "\033*r1A" + row("\x80"), 75, {{19, 38}}},
        {"an unsupported resolution is the next one up",
         reset + "\033*t120R\033*r1A" + row("\x80"),
         150,
         {{38, 75}}},
        {"run-length rows",
         reset + at_100_dpi + "\033*b1M\033*r1A" + row("\x01\x81"s),
         100,
         {{25, 50}, {32, 50}, {33, 50}, {40, 50}}},
        {"TIFF rows: a literal and a repeat",
         reset + at_100_dpi + "\033*b2M\033*r1A" + row("\x00\x80\xff\x01"s),
         100,
         {{25, 50}, {40, 50}, {48, 50}}},
        {"delta rows change the row before",
         reset + at_100_dpi + "\033*b3M\033*r1A" + row("\x00\x80"s) + row("\x01\x40"s),
         100,
         {{25, 50}, {25, 51}, {34, 51}}},
        {"a source width cuts the row",
         reset + at_100_dpi + "\033*r3S\033*r1A" + row("\xff"),
         100,
         {{25, 50}, {26, 50}, {27, 50}}},
        {"a row past the paper's right edge is cut there",
         reset + at_100_dpi + "\033&a5760H\033*r1A" + row("\xff\xff"),
         100,
         {{825, 50},
          {826, 50},
          {827, 50},
          {828, 50},
          {829, 50},
          {830, 50},
          {831, 50},
          {832, 50},
          {833, 50},
          {834, 50},
          {835, 50},
          {836, 50},
          {837, 50},
          {838, 50},
          {839, 50},
          {840, 50}}},
        {"a black rule",
         reset + at_100_dpi + "\033*c6a6B\033*c0P",
         100,
         {{25, 50}, {26, 50}, {25, 51}, {26, 51}}},
        {"PJL around the job",
         "\033%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=PCL\n" + reset + at_100_dpi + "\033*r1A" + row("\x80") +
             "\f\033%-12345X@PJL EOJ\n",
         100,
         {{25, 50}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const printing::Rendered rendered = printing::render(c.job);
        ASSERT_TRUE(rendered.ok()) << rendered.error;
        // front() is reached only when the check fails, since gtest evaluates the streamed message
        // only then; on an empty list it would be undefined.
        EXPECT_TRUE(rendered.notes.empty())
            << rendered.notes.front().offset << ": " << rendered.notes.front().text;
        ASSERT_EQ(rendered.pages.size(), 1u);
        const printing::Bitmap& page = rendered.pages[0].bitmap;
        EXPECT_EQ(page.dpi, c.dpi);
        // 8.5 inches in whole numbers, rounded down: 75 dpi gives 637 pixels, not 637.5.
        EXPECT_EQ(page.width_px, 85 * c.dpi / 10);
        EXPECT_EQ(page.height_px, 11 * c.dpi);
        EXPECT_EQ(dots_of(page), c.dots);
    }
}

// A form feed ejects even a blank page, while a reset or the end of the stream ejects only a page
// that has a mark on it. That is why the resets around a whole job add no pages.
TEST(Printout, PagesEndAtAFormFeedAndAtAResetOrTheEndOnlyWhenMarked) {
    struct Case {
        const char* name;
        std::string stream;
        std::vector<std::size_t> offsets;  // of the byte that ejected each page
    };
    // 13 bytes: 7 for the resolution and 6 for the row. It leaves out the command that starts
    // raster graphics, and the row still marks the page.
    const std::string marked = at_100_dpi + row("\x80");
    // With 13 bytes in a marked job, the first form feed is at 2 + 13 = 15. The second follows
    // that form feed, two resets and another 13 bytes, at 2 * 13 + 7 = 33. When the end of the
    // stream ejects the page, the offset is the stream's length.
    const Case cases[] = {
        {"nothing", "", {}},
        {"a blank job: the form feed ejects a blank page", reset + "\f" + reset, {2}},
        {"two whole jobs",
         reset + marked + "\f" + reset + reset + marked + "\f" + reset,
         {2 + marked.size(), 2 * marked.size() + 7}},
        {"a job without its form feed is printed at the next reset",
         reset + marked + reset,
         {2 + marked.size()}},
        {"and at the end", reset + marked, {2 + marked.size()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const printing::Rendered rendered = printing::render(c.stream);
        ASSERT_TRUE(rendered.ok()) << rendered.error;
        std::vector<std::size_t> offsets;
        for (const auto& page : rendered.pages) offsets.push_back(page.offset);
        EXPECT_EQ(offsets, c.offsets);
    }
}

// Junk, cut-off and hostile streams: an error naming the offset, or notes naming what was
// skipped; never a crash, a hang, or memory the paper does not need.
TEST(Printout, JunkIsSkippedWithANoteAndBrokenInputIsAnErrorAtItsOffset) {
    // A case gives either an error or notes here, never both. An error stops the rendering at its
    // offset, while a note lets it go on to the next command.
    struct Case {
        const char* name;
        std::string stream;
        std::size_t pages;
        std::string error;  // empty: none
        std::vector<std::pair<std::size_t, std::string>> notes;
    };
    // 0x81 is -127 as a signed byte, which means 128 copies of the next one. That makes 1,024 dots
    // in a row, while a page at the default 75 dpi is 637 wide.
    const std::string huge_run = "\033*b2M\033*r1A\033*b2W\x81\xff";  // 128 bytes from 2
    // Most offsets are 2 because the faulty command comes right after the reset. Two are 7,
    // because the fault is noted at the row and not at the 5-byte command that chose its
    // compression. The cases with no page have neither a form feed nor a mark: a run without its
    // value byte draws nothing, so the end of the stream ejects nothing.
    const Case cases[] = {
        {"text between commands", reset + "hello\f", 1, "", {{2, "text is not drawn"}}},
        {"an unknown command", reset + "\033&f0S\f", 1, "", {{2, "ESC &f0S is not understood"}}},
        {"landscape", reset + "\033&l1O\f", 1, "", {{2, "orientation 1 is drawn as portrait"}}},
        {"A4 is drawn as Letter", reset + "\033&l26A\f", 1, "", {{2, "page size 26 is drawn as US Letter"}}},
        {"an unknown compression",
         reset + "\033*b5M" + row("\x80") + "\f",
         1,
         "",
         {{7, "raster compression 5 is not drawn"}}},
        {"a run cut inside its row",
         reset + "\033*b1M" + row("\x01"),
         0,
         "",
         {{7, "raster row data ends inside a run"}}},
        {"an escape cut short", reset + "\033", 0, "escape sequence cut short at byte 2", {}},
        {"a sequence without its parameter",
         reset + "\033&a690.0",
         0,
         "escape sequence cut short at byte 2",
         {}},
        {"a row claiming more bytes than follow",
         reset + "\033*b4000000000W\x80",
         0,
         "transfer of 4000000000 bytes with 1 left at byte 2",
         {}},
        {"a negative count",
         reset + "\033*b-5W",
         0,
         "transfer count \"-5\" is not a byte count at byte 2",
         {}},
        {"ESC followed by a control code", reset + "\033\033E", 0, "ESC followed by byte 27 at byte 2", {}},
        {"a huge source width claims nothing",
         reset + "\033*r2000000000S\033*r1A" + row("\x80") + "\f",
         1,
         "",
         {}},
        {"a huge resolution is 600 dpi", reset + "\033*t99999999R" + row("\x80") + "\f", 1, "", {}},
        {"a huge value is clipped to the page",
         reset + "\033&a99999999999999999999999V" + row("\x80") + "\f",
         1,
         "",
         {}},
        {"a run longer than the paper is cut there", reset + huge_run + "\f", 1, "", {}},
        // Quoted values are cut, so that a note stays one line of a sensible length.
        {"a value of five thousand digits, quoted",
         reset + "\033&a" + std::string(5000, '7') + "K\f",
         1,
         "",
         {{2, "ESC &a777777777777777777777777... (5000 characters)K is not understood"}}},
        {"a transfer count of five thousand digits, quoted",
         reset + "\033*b" + std::string(5000, '9') + "W",
         0,
         "transfer count \"999999999999999999999999... (5000 characters)\" is not a byte count at byte 2",
         {}},
        {"endless joined parameters",
         reset + "\033&a" +
             [] {
                 std::string s;
                 // The lower-case h keeps the sequence open, so all 100,000 commands belong to a
                 // single escape sequence of some 200,000 bytes, closed by the 1H that follows.
                 for (int i = 0; i < 100000; ++i) s += "1h";
                 return s;
             }() +
             "1H\f",
         1,
         "",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const printing::Rendered rendered = printing::render(c.stream);
        EXPECT_EQ(rendered.error, c.error);
        EXPECT_EQ(rendered.pages.size(), c.pages);
        // Plain pairs let gtest compare the notes in one go and print them when they differ.
        std::vector<std::pair<std::size_t, std::string>> notes;
        for (const auto& note : rendered.notes) notes.emplace_back(note.offset, note.text);
        EXPECT_EQ(notes, c.notes);
    }
}

// Pixel rows are ints: a cursor 2^32 pixels below the paper, unclipped, wraps round onto
// it. Each stream here puts a row a little more than 2^32 pixels (at 75 dpi) down.
TEST(Printout, ACursorMovedFarBelowThePaperLeavesItBlank) {
    // The command sets lines per inch, so a tiny value makes an enormous line. At 75 dpi the page
    // has 825 rows; a wrapped position 67 rows further down would fall on it, and the row of dots
    // would show.
    const std::string tiny_line_spacing = "\033&l0.000000017462298D";  // 2^32 + 67 pixels a line
    const auto raster_steps = [] {
        std::string steps = "\033*b";
        // 131,076 steps of 32,767 make 2^32 - 4 rows. Added to the first row, 38, that is 2^32 +
        // 34, which would wrap to row 34. Changing either number can move the wrapped row off the
        // page, and the case would then pass without testing anything.
        for (int i = 0; i < 131076; ++i) steps += "32767y";  // the largest offset, joined
        // The capital Y closes the joined sequence and adds nothing to the offset.
        return steps + "0Y";
    };
    const struct Case {
        const char* name;
        std::string stream;
    } cases[] = {
        {"a top margin of one such line",
         reset + tiny_line_spacing + "\033&l1E\033*r1A" + row("\xff") + "\f"},
        {"a line feed of one such line", reset + tiny_line_spacing + "\n\033*r1A" + row("\xff") + "\f"},
        {"raster offsets adding up", reset + "\033*r1A" + raster_steps() + row("\xff") + "\f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const printing::Rendered rendered = printing::render(c.stream);
        EXPECT_TRUE(rendered.ok()) << rendered.error;
        // The form feed must still eject the page; only its dots are missing.
        ASSERT_EQ(rendered.pages.size(), 1u);
        EXPECT_EQ(dots_of(rendered.pages[0].bitmap), (std::vector<std::pair<int, int>>{}));
    }
}

TEST(Printout, AStreamOfFormFeedsIsRefusedPastThePageLimitAndNotesAreCounted) {
    // The limits are given as pages, then notes. Form feeds at bytes 0 to 9 fill the ten pages and
    // the one at byte 10 is refused. The pages made so far are kept beside the error.
    const printing::Rendered pages = printing::render(std::string(100000, '\f'), {10, 100});
    EXPECT_EQ(pages.pages.size(), 10u);
    EXPECT_EQ(pages.error, "more than 10 pages at byte 10");

    // At 600 dpi a page is 4.2 MB: the bytes held end it long before the count does.
    const printing::Rendered sharp = printing::render("\x1b*t600R" + std::string(200, '\f'));
    // A page of 5,100 by 6,600 dots takes 638 * 6,600 = 4,210,800 bytes, and 63 of them fit in 256
    // MiB. The resolution command takes 7 bytes, so the 64th form feed is at byte 7 + 63 = 70.
    EXPECT_EQ(sharp.pages.size(), 63u);
    EXPECT_EQ(sharp.error, "more than 256 MiB of pages at byte 70");

    // Each control byte earns its own note. Running out of room for notes is no error: five are
    // kept, the other 995 are only counted, and rendering goes on to the end.
    const printing::Rendered notes = printing::render(std::string(1000, '\x01'), {10, 5});
    EXPECT_TRUE(notes.ok());
    EXPECT_EQ(notes.notes.size(), 5u);
    EXPECT_EQ(notes.notes_left_out, 995u);
}

}  // namespace
