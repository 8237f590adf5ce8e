/*
 * Checks the dumps of a screen from both sides: what the writers produce must read back as the
 * same cells, cursor and colour numbers, and damaged or unfit input must be refused. The text dump
 * is also compared line by line with fixed expectations. A PNG writer and reader sharing one
 * mistake would still agree, so libpng itself decodes a dump and also encodes the same pixels for
 * a byte comparison. busy_screen and busy_framebuffer supply the varied input, the fixture the
 * folder for the files.
 */
#include <png.h>
#include <stdlib.h>

#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "frontends/script/png_image.h"
#include "frontends/script/text_dump.h"
#include "platform/palette.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class Dumps : public ::testing::Test {
protected:
    // Must stay above dir_: members are initialised in the order they are declared, and dir_ takes
    // its path from scratch_.
    test_support::ScratchFolder scratch_{"dump-test"};
    const fs::path dir_ = scratch_.path();
};

// Every character code once, attributes that differ from cell to cell.
vpc::TextScreen busy_screen() {
    vpc::TextScreen screen;
    for (int row = 1; row <= vpc::text_rows; ++row)
        for (int column = 1; column <= vpc::text_columns; ++column) {
            // The cell's number from 0, made from a column and row that count from 1. Codes wrap
            // after 255, so column 17 of row 4 (3 * 80 + 16 = 256) is code 0 again. The attribute
            // moves on by 37 with each column, so a row read one cell off cannot match.
            const int index = (row - 1) * vpc::text_columns + (column - 1);
            screen.at(column, row) = {static_cast<std::uint8_t>(index % 256),
                                      static_cast<std::uint8_t>((index * 37 + row) % 256)};
        }
    screen.cursor_column = 80;
    screen.cursor_row = 25;
    screen.cursor_shape = vpc::CursorShape::block;
    return screen;
}

// All 16 colours over an odd width, so two pixels to a byte leaves a half byte at the end.
vpc::Framebuffer busy_framebuffer() {
    vpc::Framebuffer framebuffer{37, 5, {}};
    // Row by row, so pixel (x, y) is at y * 37 + x. As 3 shares no factor with 16, 16 neighbours
    // in a row show all 16 colours.
    for (int y = 0; y < framebuffer.height_px; ++y)
        for (int x = 0; x < framebuffer.width_px; ++x)
            framebuffer.pixels.push_back(static_cast<std::uint8_t>((x * 3 + y * 5) % 16));
    return framebuffer;
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Only text closed by a newline counts as a line; what follows the last newline is dropped. A dump
// whose last line lost its newline thus comes out one line short.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

TEST_F(Dumps, TextScreenReadsBackExactly) {
    // The default screen checks that untouched cells and cursor survive too. Both rounds use one
    // path, so the second write must also replace the first.
    const vpc::TextScreen screens[] = {busy_screen(), vpc::TextScreen{}};
    for (const auto& screen : screens) {
        const fs::path path = dir_ / "screen.txt";
        ASSERT_TRUE(frontends::script::write_text_dump(path, screen, nullptr));
        const auto back = frontends::script::read_text_dump(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->cells, screen.cells);
        EXPECT_EQ(back->cursor_column, screen.cursor_column);
        EXPECT_EQ(back->cursor_row, screen.cursor_row);
        EXPECT_EQ(back->cursor_shape, screen.cursor_shape);
    }
}

TEST_F(Dumps, TextDumpShowsTheScreenToAPerson) {
    vpc::TextScreen screen;
    const std::uint8_t row_3[] = {0xC9, 0xCD, 0, 'A', 0x01, 0xB0};
    for (int i = 0; i < 6; ++i) screen.at(1 + i, 3) = {row_3[i], 0x1F};
    screen.cursor_column = 12;
    screen.cursor_row = 4;
    const vpc::Framebuffer framebuffer{640, 350, std::vector<std::uint8_t>(640 * 350)};
    const auto lines = lines_of(frontends::script::format_text_dump(screen, &framebuffer));
    ASSERT_EQ(lines.size(), 82u);
    EXPECT_EQ(lines[1], "+" + std::string(80, '-') + "+");
    // Box drawing and the smiley as a person saw them; an erased cell as a blank.
    EXPECT_EQ(lines[4], "|\u2554\u2550 A\u263A\u2591" + std::string(74, ' ') + "|");
    EXPECT_EQ(lines[28], "chars");
    // The erased cell looks like a space in the picture but stays 00 here, which tells it from the
    // real spaces, 20.
    EXPECT_EQ(lines[31], "C9CD004101B0" + repeated("20", 74));
    EXPECT_EQ(lines[54], "attrs");
    EXPECT_EQ(lines[57], repeated("1F", 6) + repeated("07", 74));
    EXPECT_EQ(lines[80], "cursor 12 4 underline");
    EXPECT_EQ(lines[81], "graphics 640x350");
    EXPECT_EQ(lines_of(frontends::script::format_text_dump(screen, nullptr))[81], "graphics off");
}

TEST_F(Dumps, DamagedTextDumpsAreRefused) {
    const std::string good = frontends::script::format_text_dump(busy_screen(), nullptr);
    ASSERT_TRUE(frontends::script::parse_text_dump(good));
    // Changes the first match in a fresh copy of the good dump, so the cases do not add up. The
    // check names a text that the dump no longer holds, before replace throws for want of a
    // position.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::string text;
    };
    // "\n000102" is the start of the first row of character codes: 0, 1, 2 from busy_screen. 0G
    // keeps the row's length, so the digit alone is wrong, while 00102 has only valid digits but
    // is one short. Column 81 and row 0 lie one step outside the ranges 1 to 80 and 1 to 25.
    const Case cases[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() / 2)},
        {"another header", replaced("text dump 1", "text dump 2")},
        {"a hex digit that is not one", replaced("\n000102", "\n0G0102")},
        {"a hex row one digit short", replaced("\n000102", "\n00102")},
        {"cursor column 81", replaced("cursor 80 25", "cursor 81 25")},
        {"cursor row 0", replaced("cursor 80 25", "cursor 80 0")},
        {"unknown cursor shape", replaced("block", "bar")},
        {"no graphics line", replaced("graphics off\n", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(frontends::script::parse_text_dump(c.text));
    }
}

TEST_F(Dumps, FramebufferReadsBackAsColourNumbers) {
    const vpc::Framebuffer framebuffer = busy_framebuffer();
    ASSERT_TRUE(frontends::script::write_png(dir_ / "screen.png", framebuffer));
    const auto back = frontends::script::read_png(dir_ / "screen.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width_px, 37);
    EXPECT_EQ(back->height_px, 5);
    EXPECT_EQ(back->pixels, framebuffer.pixels);
}

// Decoded by libpng on its own, not through read_png: a 16-entry palette PNG with the
// PC's colours, and each pixel's index its colour number.
struct PlainDecode {
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    int colour_type = -1, bit_depth = 0;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> indices;
};

// Leaves the file for the caller to close. rows is the caller's as well: libpng reports an error
// by a longjmp back to the setjmp, and a vector created in here after that point would be jumped
// over without its destructor.
void decode_plainly(std::FILE* file, PlainDecode& out, std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Entered when a libpng call below fails. png and info are not assigned again after the
    // setjmp, so they still hold their values for the clean-up.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.colour_type = png_get_color_type(png, info);
    out.bit_depth = png_get_bit_depth(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries)) out.palette.assign(palette, palette + entries);
    // Makes libpng spread packed pixels to one byte each, so a row of 37 fills 37 bytes, as the
    // row pointers below assume, and not 19. It has to come before png_read_update_info, which
    // brings the row layout up to date.
    png_set_packing(png);
    png_read_update_info(png, info);
    out.indices.resize(static_cast<std::size_t>(out.width) * out.height);
    rows.resize(out.height);
    for (png_uint_32 y = 0; y < out.height; ++y) rows[y] = out.indices.data() + y * out.width;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.ok = true;
}

TEST_F(Dumps, PngIsAPalettePngAnyDecoderReads) {
    const vpc::Framebuffer framebuffer = busy_framebuffer();
    ASSERT_TRUE(frontends::script::write_png(dir_ / "screen.png", framebuffer));
    std::FILE* file = std::fopen((dir_ / "screen.png").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    PlainDecode decoded;
    std::vector<png_bytep> rows;
    decode_plainly(file, decoded, rows);
    std::fclose(file);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, 37u);
    EXPECT_EQ(decoded.height, 5u);
    EXPECT_EQ(decoded.colour_type, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(decoded.palette.size(), 16u);
    // Packs a colour as 0xRRGGBB. Colour 6 is the PC's brown, AA5500, with half the green that the
    // pattern of the other dark colours would give.
    const auto rgb = [](png_color c) { return (c.red << 16) | (c.green << 8) | c.blue; };
    EXPECT_EQ(rgb(decoded.palette[0]), 0x000000);
    EXPECT_EQ(rgb(decoded.palette[1]), 0x0000AA);
    EXPECT_EQ(rgb(decoded.palette[6]), 0xAA5500);
    EXPECT_EQ(rgb(decoded.palette[7]), 0xAAAAAA);
    EXPECT_EQ(rgb(decoded.palette[8]), 0x555555);
    EXPECT_EQ(rgb(decoded.palette[15]), 0xFFFFFF);
    EXPECT_EQ(decoded.indices, framebuffer.pixels);
}

// libpng packing the pixels itself, with the encoder's settings: what every dump was
// before the encoder packed them, byte for byte. A decoder cannot tell a wrong padding
// nibble; these bytes can.
std::string png_packed_by_libpng(const vpc::Framebuffer& framebuffer) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(static_cast<std::size_t>(framebuffer.height_px));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // Each chunk is appended to out, handed over as the io pointer. The empty flush function is
    // needed: given a null one, libpng falls back on its default, which takes the io pointer for a
    // FILE.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, framebuffer.width_px, framebuffer.height_px, 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    for (std::size_t i = 0; i < 16; ++i)
        colours[i] = {vpc::palette[i].r, vpc::palette[i].g, vpc::palette[i].b};
    png_set_PLTE(png, info, colours, 16);
    png_write_info(png, info);
    // When writing, this works the other way: rows come in with a byte per pixel and leave with
    // two pixels to a byte.
    png_set_packing(png);
    for (int y = 0; y < framebuffer.height_px; ++y)
        rows[y] = const_cast<png_bytep>(framebuffer.pixels.data() +
                                        static_cast<std::size_t>(y) * framebuffer.width_px);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST_F(Dumps, PngBytesAreThoseOfLibpngsOwnPacking) {
    vpc::Framebuffer screen{640, 480, std::vector<std::uint8_t>(640 * 480, 0)};
    // One pixel per column, a sawtooth between rows 140 and 339: x = 28 gives 196, so row 336, and
    // x = 29 gives 203 % 200 = 3, so row 143.
    for (int x = 0; x < 640; ++x)
        screen.pixels[static_cast<std::size_t>(240 + (x * 7) % 200 - 100) * 640 + x] = 14;
    // With a width of 1 every row ends in a padding half byte: 15, 0, 9 pack to F0, 00, 90.
    vpc::Framebuffer one_column{1, 3, {15, 0, 9}};
    const vpc::Framebuffer cases[] = {busy_framebuffer(), screen, one_column};
    for (const auto& framebuffer : cases) {
        SCOPED_TRACE(framebuffer.width_px);
        const std::optional<std::string> png = frontends::script::png_of(framebuffer);
        ASSERT_TRUE(png);
        EXPECT_EQ(*png, png_packed_by_libpng(framebuffer));
    }
}

bool write_rgb_png(const fs::path& path, int width, int height, const std::vector<std::uint8_t>& rgb,
                   std::vector<png_bytep>& rows) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    rows.resize(height);
    for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(rgb.data() + y * width * 3);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose writes out what is still buffered, so a failed write may show only here.
    return std::fclose(file) == 0;
}

TEST_F(Dumps, RgbPngsReadBackThroughThePalette) {
    std::vector<png_bytep> rows;
    // white, light blue, brown: colours 15, 9, 6
    const std::vector<std::uint8_t> pc_colours{0xFF, 0xFF, 0xFF, 0x55, 0x55, 0xFF, 0xAA, 0x55, 0x00};
    ASSERT_TRUE(write_rgb_png(dir_ / "rgb.png", 3, 1, pc_colours, rows));
    const auto back = frontends::script::read_png(dir_ / "rgb.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, (std::vector<std::uint8_t>{15, 9, 6}));

    // A colour no PC colour is: not silently the nearest one.
    const std::vector<std::uint8_t> off_palette{0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0, 0, 0};
    // The white and black beside it are PC colours, so the middle pixel alone has to get the whole
    // image refused.
    ASSERT_TRUE(write_rgb_png(dir_ / "other.png", 3, 1, off_palette, rows));
    EXPECT_FALSE(frontends::script::read_png(dir_ / "other.png"));
}

TEST_F(Dumps, BadInputIsRefusedNotWritten) {
    vpc::Framebuffer colour_16 = busy_framebuffer();
    // Pixel 40 is x = 3 in row 1. 16 is the first number that does not fit in 4 bits; cut down to
    // them it would pass for colour 0.
    colour_16.pixels[40] = 16;
    EXPECT_FALSE(frontends::script::write_png(dir_ / "a.png", colour_16));
    vpc::Framebuffer short_pixels = busy_framebuffer();
    short_pixels.pixels.pop_back();
    EXPECT_FALSE(frontends::script::write_png(dir_ / "b.png", short_pixels));
    EXPECT_FALSE(frontends::script::write_png(dir_ / "no such folder" / "c.png", busy_framebuffer()));

    std::ofstream(dir_ / "not.png") << "not a PNG";
    EXPECT_FALSE(frontends::script::read_png(dir_ / "not.png"));
    EXPECT_FALSE(frontends::script::read_png(dir_ / "missing.png"));
    EXPECT_FALSE(frontends::script::read_text_dump(dir_ / "missing.txt"));
}

}  // namespace
