// The record of texts beside the pixels: what outtextxy drew where, until it is drawn
// over or cleared.
#include <vector>

#include "graphics_fixture.h"

namespace vpc {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// GraphicsText. The casts to int keep byte-sized values from being printed as characters.
void PrintTo(const GraphicsText& t, std::ostream* out) {
    *out << '"' << t.text << "\" at (" << t.left_px << ", " << t.top_px << ") size " << t.size
         << (t.vertical ? " vertical" : "") << " colour " << int(t.colour) << " horiz " << int(t.horiz);
}
}  // namespace vpc

namespace {

using Record = graphics_test::GraphicsTest;
using vpc::GraphicsText;

// The position is the top left corner of the box as drawn, not the point given to outtextxy.
// Colour 15 is fixed because these tests draw in the colour a fresh start sets.
GraphicsText text_at(const char* text, int left, int top, std::uint8_t horiz = 0, int size = 1,
                     bool vertical = false) {
    return GraphicsText{text, left, top, size, vertical, 15, horiz};
}

TEST_F(Record, EachTextIsKeptWithItsBoxAsDrawn) {
    struct Case {
        const char* name;
        int horiz, vert, direction, size;
        int viewport_left;  // the viewport from here to the right edge, clipping on
        const char* text;
        std::vector<GraphicsText> expected;  // after outtextxy(100, 50, text)
    };
    // A character cell is 8x8 at size 1, so "0.5" is 24 wide: right-justified at 100 it starts at
    // 76, centred at 88, and vertical centring lifts it from 50 to 46. Two leading blanks move the
    // start by 16 to 116. With the viewport starting at 110, A in columns 100 to 107 is dropped,
    // while B, from 108, is partly visible and kept whole.
    const Case cases[] = {
        {"left, top", 0, 2, 0, 1, 0, "0.5", {text_at("0.5", 100, 50)}},
        {"right, centre: ends in column 99", 2, 1, 0, 1, 0, "0.5", {text_at("0.5", 76, 46, 2)}},
        {"centre, centre", 1, 1, 0, 1, 0, "0.5", {text_at("0.5", 88, 46, 1)}},
        {"size 2", 0, 2, 0, 2, 0, "AB", {text_at("AB", 100, 50, 0, 2)}},
        {"vertical, centred: 72 high",
         1,
         1,
         1,
         1,
         0,
         "Magnitude",
         {text_at("Magnitude", 96, 14, 1, 1, true)}},
        {"blanks at the ends left out", 0, 2, 0, 1, 0, "  0.5 ", {text_at("0.5", 116, 50)}},
        {"blanks inside kept", 0, 2, 0, 1, 0, "F1  ENTER", {text_at("F1  ENTER", 100, 50)}},
        {"only blanks: nothing to read", 0, 2, 0, 1, 0, "   ", {}},
        {"cut by the clip: the characters drawn", 0, 2, 0, 1, 110, "ABCD", {text_at("BCD", 108, 50)}},
        {"vertical, left, top", 0, 2, 1, 1, 0, "ABCD", {text_at("ABCD", 100, 50, 0, 1, true)}},
        {"wholly clipped", 0, 2, 0, 1, 200, "ABCD", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        graphics.setviewport(c.viewport_left, 0, graphics.getmaxx(), graphics.getmaxy(), 1);
        graphics.settextjustify(c.horiz, c.vert);
        graphics.settextstyle(0, c.direction, c.size);
        // Taking the viewport's left edge off again puts the text at screen column 100 in every
        // case, so only the clipping differs.
        graphics.outtextxy(100 - c.viewport_left, 50, c.text);
        EXPECT_EQ(graphics.texts(), c.expected);
    }
}

TEST_F(Record, TextsDrawnOverOrClearedAreGone) {
    struct Case {
        const char* name;
        void (*draw)(vpc::Graphics&);  // after "1.5" right-justified at (149, 69), centred
        std::vector<const char*> left;
    };
    // "1.5" fills columns 125 to 148 and rows 65 to 72, and later texts are right-justified too.
    // "1.57" covers columns 112 to 143 and removes it; "AB" put at 165 starts at 149, just beside
    // it; "AB" put at 128 ends at 127 and covers three columns of the first character. A clear up
    // to column 140 takes two of the three characters and removes the text, one up to column 125
    // does not.
    const Case cases[] = {
        {"a text over it", [](vpc::Graphics& g) { g.outtextxy(144, 69, "1.57"); }, {"1.57"}},
        {"a text beside it, boxes touching",
         [](vpc::Graphics& g) { g.outtextxy(165, 69, "AB"); },
         {"1.5", "AB"}},
        {"a text that covers less than half a character",
         [](vpc::Graphics& g) { g.outtextxy(128, 69, "AB"); },
         {"1.5", "AB"}},
        {"a line through it", [](vpc::Graphics& g) { g.line(100, 69, 200, 69); }, {"1.5"}},
        {"a clear over it",
         [](vpc::Graphics& g) {
             g.setviewport(0, 0, 140, 479, 1);
             g.clearviewport();
         },
         {}},
        {"a clear of its first pixel column only",
         [](vpc::Graphics& g) {
             g.setviewport(0, 0, 125, 479, 1);
             g.clearviewport();
         },
         {"1.5"}},
        {"a clear elsewhere",
         [](vpc::Graphics& g) {
             g.setviewport(0, 100, 639, 479, 1);
             g.clearviewport();
         },
         {"1.5"}},
        {"closegraph", [](vpc::Graphics& g) { g.closegraph(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        graphics.settextjustify(2, 1);
        graphics.outtextxy(149, 69, "1.5");
        ASSERT_EQ(graphics.texts().size(), 1u);
        c.draw(graphics);
        std::vector<std::string> left;
        for (const auto& t : graphics.texts()) left.push_back(t.text);
        EXPECT_EQ(left, std::vector<std::string>(c.left.begin(), c.left.end()));
    }
}

TEST_F(Record, InitgraphStartsWithNoTexts) {
    graphics.outtextxy(10, 10, "A");
    ASSERT_EQ(graphics.texts().size(), 1u);
    // Started again without closegraph in between, so starting has to empty the record by itself.
    start();
    EXPECT_TRUE(graphics.texts().empty());
}

}  // namespace
