#pragma once
// A stream of LaserJet jobs as the pages a LaserJet prints from them: raster graphics
// placed on US Letter paper where the printer puts them, each page a bitmap at its
// raster resolution (one pixel a dot the job sent). Plain C++ with no library below it,
// so that it builds for the web page too; PNG and PDF files are printout/writers/.
//
// Where things lie on the paper (portrait US Letter, 8.5 x 11 inches): the logical page
// starts 1/4 inch right of the paper's left edge and at its top edge; cursor positions
// count from the logical page's left edge and from the top margin, 1/2 inch below the
// top edge unless the job sets another (ESC &l#E). A raster row lands with its top-left
// dot at the cursor, rounded to the page's grid.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "printing/paper/pcl_decoder.h"

namespace printing {

inline constexpr int paper_width_decipoints = 6120;         // 8.5 inches of 720
inline constexpr int paper_height_decipoints = 7920;        // 11 inches
inline constexpr int logical_page_left_decipoints = 180;    // 1/4 inch
inline constexpr int logical_page_width_decipoints = 5760;  // 8 inches
inline constexpr int default_top_margin_decipoints = 360;   // 1/2 inch

// One bit a dot, as PCL sends raster rows: the leftmost dot of each byte is its top
// bit, each row starts on a byte. A set bit is toner on the paper.
struct Bitmap {
    int width_px = 0;
    int height_px = 0;
    int dpi = 0;
    std::vector<std::uint8_t> dots;  // stride() bytes a row, row after row

    int stride() const { return (width_px + 7) / 8; }
    bool at(int x, int y) const { return (byte(x, y) >> (7 - x % 8) & 1) != 0; }
    void set(int x, int y) { byte(x, y) |= static_cast<std::uint8_t>(0x80u >> (x % 8)); }
    void clear(int x, int y) { byte(x, y) &= static_cast<std::uint8_t>(~(0x80u >> (x % 8))); }

private:
    std::uint8_t& byte(int x, int y) { return dots[static_cast<std::size_t>(y) * stride() + x / 8]; }
    std::uint8_t byte(int x, int y) const { return dots[static_cast<std::size_t>(y) * stride() + x / 8]; }
};

struct Page {
    Bitmap bitmap;
    std::size_t offset = 0;  // of the byte that ejected it (a form feed, a reset, the end)
};

struct Note {
    std::size_t offset = 0;
    std::string text;  // "text is not drawn", "orientation 1 is drawn as portrait", ...
};

struct Limits {
    // A stream of form feeds is a stream of pages; past this many, or past this many
    // bytes of pages held, it is refused rather than held. A page is 117 KB at 100 dpi
    // and 4.2 MB at 600: the count alone would let 200 pages at 600 dpi take 840 MB.
    std::size_t max_pages = 200;
    std::size_t max_notes = 100;  // further notes are counted, not kept
    std::size_t max_page_bytes = std::size_t{256} << 20;
};

struct Rendered {
    std::vector<Page> pages;
    std::vector<Note> notes;
    std::size_t notes_left_out = 0;
    std::string error;  // malformed or truncated input, naming its byte offset; pages before it are kept
    std::size_t error_offset = 0;

    bool ok() const { return error.empty(); }
};

// Reads every job in the stream. Input it does not understand is skipped with a note;
// input that is not PCL at all ends the reading with an error. Never allocates more than
// the pages themselves: sizes and counts the stream claims are clipped to the paper.
Rendered render(std::string_view stream, const Limits& limits = {});
// The same, read a piece at a time: what is held is the pages and one command, never
// the stream.
Rendered render(printing::Source& stream, const Limits& limits = {});

}  // namespace printing
