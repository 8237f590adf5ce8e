/*
 * Draws decoded PCL commands into page bitmaps, one job after another. render() has the decoder
 * hand each command to a single Renderer, whose command() sorts it by kind and answers false to
 * stop the decoding. Cursor, margin and distances are kept in decipoints (720 an inch) and become
 * pixels just as a row or rectangle is drawn. The bitmap is made when something is first drawn on
 * it, and eject() moves it into the result. finish() has to follow the last command, or a page
 * still being drawn would be lost.
 */
#include "printing/paper/printout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "host/float_chars.h"
#include "printing/paper/pcl_decoder.h"

namespace printing {

namespace {

constexpr char form_feed = 12;

// The resolutions LaserJets print raster graphics at; another value is taken as the
// next one up, as the printers do, and nothing is finer than 600.
constexpr int resolutions[] = {75, 100, 150, 200, 300, 600};

// The table ascends, so the first entry not below the request is the next one up: 120 gives 150, 0
// gives 75, and 900 falls through to 600.
int supported_resolution(double asked) {
    for (const int dpi : resolutions)
        if (asked <= dpi) return dpi;
    return 600;
}

struct Value {
    double number = 0;
    bool relative = false;  // a sign: a move from the current position
};

// PCL values carry at most a sign, digits and a point (the decoder has checked); their
// range is +-32767, so anything longer is clipped there rather than overflowing.
Value value_of(const std::string& text) {
    Value value;
    value.relative = !text.empty() && (text[0] == '+' || text[0] == '-');
    // A plus is stepped over and a minus is left for the number itself, so "+12.5" gives 12.5 and
    // "-40" gives -40, both relative.
    const char* begin = text.data() + (text.starts_with('+') ? 1 : 0);
    double number = 0;
    const auto [end, status] = host::double_from_chars(begin, text.data() + text.size(), number);
    if (status == std::errc::result_out_of_range)
        number = text.starts_with('-') ? -32767 : 32767;
    else if (status != std::errc{} || end != text.data() + text.size())
        number = 0;
    // An empty value, or one with text after the number, has become 0 by here. The clamp also
    // bounds numbers that parse well but are too large, so callers can round the result to an int.
    value.number = std::clamp(number, -32767.0, 32767.0);
    return value;
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int whole(double number) { return static_cast<int>(std::lround(number)); }

class Renderer {
public:
    // The result is held by pointer, not by reference, because reset() assigns a whole new
    // Renderer to *this, which a reference member would forbid.
    Renderer(const Limits& limits, Rendered& out) : limits_(limits), out_(&out) {}

    // false once the stream is refused (too many pages)
    bool command(const printing::Command& c) {
        switch (c.kind) {
            case printing::Kind::control: return control(c);
            case printing::Kind::text:
                // After a universal exit, PJL lines and blank text are expected between jobs and
                // pass without a note. Other text there is still noted.
                if (after_uel_ &&
                    (c.data.starts_with("@PJL") || c.data.find_first_not_of(' ') == std::string::npos))
                    return true;
                note(c.offset, "text is not drawn");
                return true;
            case printing::Kind::two_character:
                if (c.parameter == 'E') return reset(c.offset);
                note(c.offset, std::string("ESC ") + c.parameter + " is not understood");
                return true;
            case printing::Kind::parameterized: return parameterized(c);
        }
        return true;
    }

    // Only a page with something placed on it is ejected here, so a reset or the end of the stream
    // right after a form feed adds no blank page.
    bool finish(std::size_t offset) { return marked_ ? eject(offset) : true; }

private:
    bool control(const printing::Command& c) {
        switch (c.parameter) {
            case form_feed: return eject(c.offset);
            case '\r': x_ = 0; return true;
            // Only y_ moves, by 120 decipoints at the default spacing. At the bottom of the paper
            // it stays there; no new page is begun.
            case '\n': y_ = on_paper_y(y_ + vmi_); return true;
            default:
                if (!after_uel_ && noting())
                    note(c.offset, "control code " + std::to_string(int(c.parameter)) + " is not drawn");
                return true;
        }
    }

    bool reset(std::size_t offset) {
        // The page must be ejected before the assignment below discards the bitmap and puts every
        // setting back to its default.
        const bool ok = finish(offset);
        const bool uel = after_uel_;
        *this = Renderer(limits_, *out_);
        // Carried over the reset, so PJL text after an ESC E that follows a universal exit is
        // still passed quietly.
        after_uel_ = uel;
        return ok;
    }

    // In a combined PCL sequence a lower-case letter ends one command with more to follow, and an
    // upper-case one ends the last. Both name the same command, so 'h' is handled as 'H'.
    static char key(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

    bool parameterized(const printing::Command& c) {
        const char p = c.parameterized;
        const char g = c.group;
        const char k = key(c.parameter);
        const Value v = value_of(c.value);
        // Returns true because an unknown command is noted and skipped; false would end the whole
        // stream.
        const auto unknown = [&] {
            note(c.offset, "ESC " + std::string(1, p) + (g != 0 ? std::string(1, g) : "") +
                               printing::quoted_value(c.value) + k + " is not understood");
            return true;
        };
        if (p == '%' && g == 0 && k == 'X') {  // universal exit: PJL may follow, then the next job
            // The order matters: reset() puts back the old after_uel_, so the flag is raised after
            // it.
            const bool ok = reset(c.offset);
            after_uel_ = true;
            return ok;
        }
        after_uel_ = false;
        if (p == '&' && g == 'l') return page_setup(c, k, v);
        // H and V count decipoints, C and R count columns and rows. ESC &a10C at the default hmi_
        // is 10 * 72 = 720 decipoints, one inch from the logical page's left edge.
        if (p == '&' && g == 'a') {
            switch (k) {
                case 'H': move_x(v, 1); return true;
                case 'V': move_y(v, 1); return true;
                case 'C': move_x(v, hmi_); return true;
                case 'R': move_y(v, vmi_); return true;
                default: return unknown();
            }
        }
        if (p == '*' && g == 'p') {
            switch (k) {
                // One unit is 2.4 decipoints at the default 300 an inch, so ESC *p300X also lands
                // at 720.
                case 'X': move_x(v, 720.0 / units_per_inch_); return true;
                case 'Y': move_y(v, 720.0 / units_per_inch_); return true;
                default: return unknown();
            }
        }
        if (p == '&' && g == 'u' && k == 'D') {
            // Values below 1 are ignored, which keeps units_per_inch_ at 1 or more for the
            // divisions by it.
            if (v.number >= 1) units_per_inch_ = std::min(whole(v.number), 7200);
            return true;
        }
        if (p == '*' && g == 't' && k == 'R') {
            // Ignored while raster graphics are running, so all rows of one block have the same
            // dot size.
            if (!raster_) resolution_ = supported_resolution(v.number);
            return true;
        }
        if (p == '*' && g == 'r') {
            switch (k) {
                case 'A': start_raster(v.number >= 1); return true;
                case 'B':
                case 'C': raster_ = false; return true;
                // -1 stands for no set width: each row then draws all the dots it sent.
                case 'S': source_width_ = v.number >= 1 ? whole(v.number) : -1; return true;
                case 'T':
                case 'F': return true;
                default: return unknown();
            }
        }
        if (p == '*' && g == 'b') {
            switch (k) {
                case 'W': return raster_row(c);
                case 'M': compression_ = whole(v.number); return true;
                case 'Y':
                    // Skips rows downwards only, since a negative count is clamped to 0. At 100
                    // dpi, 50 rows are 50 * 720 / 100 = 360 decipoints, and the cursor follows.
                    if (!raster_) start_raster(false);
                    raster_y_ =
                        on_paper_y(raster_y_ + std::clamp(v.number, 0.0, 32767.0) * 720.0 / resolution_);
                    y_ = raster_y_;
                    return true;
                default: return unknown();
            }
        }
        if (p == '*' && g == 'c') return rectangle(c, k, v);
        // Commands every job may carry that change nothing a raster page shows: fonts,
        // pitch, line termination, underline, print quality, colour and pattern set-up.
        if (p == '(' || p == ')' || (p == '&' && (g == 'k' || g == 'd' || g == 's')) ||
            (p == '*' && (g == 'o' || g == 'v' || g == 'l')))
            return true;
        return unknown();
    }

    // Orientation and page size are noted but never stored, so drawing is the same whatever they
    // say. Only the margin and line spacing change state here.
    bool page_setup(const printing::Command& c, char k, const Value& v) {
        const int n = whole(v.number);
        switch (k) {
            case 'O':
                if (n != 0) note(c.offset, "orientation " + std::to_string(n) + " is drawn as portrait");
                return true;
            case 'A':
                if (n != 2) note(c.offset, "page size " + std::to_string(n) + " is drawn as US Letter");
                return true;
            // Lines are turned into a distance with the spacing in force now: 3 lines at 120 give
            // 360. A later spacing change leaves the margin where it is.
            case 'E': top_margin_ = within_paper(std::max(0.0, v.number) * vmi_); return true;
            // Lines an inch: 6 gives 720 / 6 = 120. Zero is caught before the division and makes
            // line feeds stand still.
            case 'D': vmi_ = v.number > 0 ? within_paper(720.0 / v.number) : 0; return true;
            // The value counts 1/48 inch steps of 15 decipoints, so 8 gives 120.
            case 'C': vmi_ = within_paper(std::max(0.0, v.number) * 15.0); return true;
            // paper source, copies, perforation skip, duplex, text length, page length,
            // media type, output bin, job separation: the paper, not what is on it
            case 'H':
            case 'X':
            case 'L':
            case 'S':
            case 'F':
            case 'P':
            case 'M':
            case 'G':
            case 'T': return true;
            default:
                note(c.offset, "ESC &l" + printing::quoted_value(c.value) + k + " is not understood");
                return true;
        }
    }

    // Cursor positions are clipped to the logical page, as the printer clips them. Every
    // position and distance stays within the paper, whatever the stream claims: pixel rows
    // are ints, and a row 2^32 pixels below the paper must not wrap round onto it.
    void move_x(const Value& v, double unit_dp) {
        // A signed value adds to the current position, an unsigned one replaces it. With x_ at
        // 720, +10 columns of 72 lead to 1440.
        const double to = v.number * unit_dp + (v.relative ? x_ : 0);
        x_ = std::clamp(to, 0.0, double(logical_page_width_decipoints));
    }
    void move_y(const Value& v, double unit_dp) {
        y_ = on_paper_y(v.number * unit_dp + (v.relative ? y_ : 0));
    }
    double on_paper_y(double y) const {
        // y counts from the top margin, so the paper's top edge is negative: with a margin of 360
        // the range is -360 to 7560.
        return std::clamp(y, -top_margin_, paper_height_decipoints - top_margin_);
    }
    // A distance, at most the paper's longer side.
    static double within_paper(double decipoints) {
        return std::clamp(decipoints, 0.0, double(paper_height_decipoints));
    }

    void start_raster(bool at_cursor) {
        raster_ = true;
        raster_left_ = at_cursor ? x_ : 0;
        raster_y_ = y_;
        // The first delta row of a block must not build on the block before; with an empty seed,
        // bytes it does not replace count as zero.
        seed_.clear();
    }

    Bitmap& page() {
        // The resolution at the first drawing fixes the bitmap's grid until the eject. Rows sent
        // later at another resolution are scaled to it by place_row().
        if (!page_) page_ = blank(resolution_);
        return *page_;
    }

    static Bitmap blank(int dpi) {
        Bitmap bitmap;
        bitmap.dpi = dpi;
        // Whole pixels, rounded down: 637 x 825 at 75 dpi, 2550 x 3300 at 300 dpi. The latter has
        // 319 bytes a row.
        bitmap.width_px = paper_width_decipoints * dpi / 720;
        bitmap.height_px = paper_height_decipoints * dpi / 720;
        bitmap.dots.assign(static_cast<std::size_t>(bitmap.stride()) * bitmap.height_px, 0);
        return bitmap;
    }

    // The row's dots, decompressed, never longer than the paper is wide at the row's
    // resolution: a claimed width or run past that is cut, not allocated.
    std::optional<std::vector<std::uint8_t>> row_bytes(const printing::Command& c) {
        // At 300 dpi this is 2550 / 8 + 1 = 319 bytes; the extra one holds the last, partly used
        // byte.
        const std::size_t most = static_cast<std::size_t>(paper_width_decipoints * resolution_ / 720 / 8 + 1);
        const std::string& data = c.data;
        std::vector<std::uint8_t> row;
        // Bytes past the limit are dropped here while the loops below keep reading, so a row cut
        // short is still noticed.
        const auto put = [&](std::uint8_t byte, std::size_t times) {
            for (std::size_t i = 0; i < times && row.size() < most; ++i) row.push_back(byte);
        };
        bool cut = false;
        switch (compression_) {
            case 0:
                for (const char byte : data) put(static_cast<std::uint8_t>(byte), 1);
                break;
            case 1:  // run-length: a count less one, then the byte
                // The bytes 2, 0xFF give three 0xFF. A count without its byte at the end draws
                // nothing and is noted.
                for (std::size_t i = 0; i < data.size(); i += 2) {
                    if (i + 1 == data.size())
                        cut = true;
                    else
                        put(static_cast<std::uint8_t>(data[i + 1]), static_cast<std::uint8_t>(data[i]) + 1u);
                }
                break;
            case 2:  // TIFF packbits
                for (std::size_t i = 0; i < data.size();) {
                    // 0 to 127 copies that many bytes plus one; -1 to -127 repeats the next byte 2
                    // to 128 times, so 0xFE (-2) repeats it three times. -128 does nothing.
                    // Literal bytes that did arrive are kept even when the run is cut.
                    const int control = static_cast<signed char>(data[i++]);
                    if (control >= 0) {
                        const std::size_t count = static_cast<std::size_t>(control) + 1;
                        if (data.size() - i < count) cut = true;
                        for (std::size_t j = 0; j < count && i < data.size(); ++j)
                            put(static_cast<std::uint8_t>(data[i++]), 1);
                    } else if (control != -128) {
                        if (i == data.size()) {
                            cut = true;
                            break;
                        }
                        put(static_cast<std::uint8_t>(data[i++]), static_cast<std::size_t>(1 - control));
                    }
                }
                break;
            case 3: {  // delta row: replacements in the row before
                // With no data at all the row is the seed unchanged, which repeats the row before.
                row = seed_;
                std::size_t at = 0;
                for (std::size_t i = 0; i < data.size();) {
                    const auto command = static_cast<std::uint8_t>(data[i++]);
                    // The top three bits hold the count less one, the low five how many bytes to
                    // leave alone first. 0x42 skips 2 bytes and replaces the next 3.
                    const std::size_t count = (command >> 5) + 1u;
                    std::size_t offset = command & 31u;
                    // An offset of 31 goes on in the following bytes until one is below 255: 31,
                    // 255 and 4 make 290.
                    if (offset == 31)
                        for (std::uint8_t more = 255; more == 255 && i < data.size(); offset += more)
                            more = static_cast<std::uint8_t>(data[i++]);
                    at += offset;
                    // at is left just after the last byte replaced, where the next command's
                    // offset starts counting.
                    for (std::size_t j = 0; j < count; ++j, ++at) {
                        if (i == data.size()) {
                            cut = true;
                            break;
                        }
                        const auto byte = static_cast<std::uint8_t>(data[i++]);
                        // The byte has been read already, so the commands after it stay in step
                        // although it is not stored.
                        if (at >= most) continue;
                        // Growing fills the skipped bytes with zeros, that is, with paper.
                        if (row.size() <= at) row.resize(at + 1, 0);
                        row[at] = byte;
                    }
                }
                break;
            }
            default:
                note(c.offset, "raster compression " + std::to_string(compression_) + " is not drawn");
                return std::nullopt;
        }
        // One note a row at most, and what was decoded before the cut is still drawn.
        if (cut) note(c.offset, "raster row data ends inside a run");
        return row;
    }

    bool raster_row(const printing::Command& c) {
        if (!raster_) start_raster(false);
        const auto bytes = row_bytes(c);
        if (bytes) {
            if (compression_ == 3) seed_ = *bytes;
            place_row(*bytes);
        }
        // Moves down even when the row could not be decoded, so later rows keep their places. A
        // row at 300 dpi is 2.4 decipoints.
        raster_y_ = on_paper_y(raster_y_ + 720.0 / resolution_);
        y_ = raster_y_;
        return true;
    }

    // Each dot the row sent covers 1/resolution of an inch; on a page at another
    // resolution it covers the page's pixels that lie under it.
    void place_row(const std::vector<std::uint8_t>& bytes) {
        // An empty row makes no bitmap and does not mark the page; it only moves the cursor in
        // raster_row().
        if (bytes.empty()) return;
        Bitmap& bitmap = page();
        marked_ = true;
        // Page pixels for each dot: a 75 dpi row on a 300 dpi page has 4, so its dot 2 covers
        // pixels 8 to 11 from left.
        const double scale = double(bitmap.dpi) / resolution_;
        const int left = whole((logical_page_left_decipoints + raster_left_) * bitmap.dpi / 720.0);
        const int top = whole((top_margin_ + raster_y_) * bitmap.dpi / 720.0);
        // Rounded the same way as the next row's top, so rows following each other leave no gap on
        // a finer page. On a coarser one top + 1 in the loop below still gives the row a line of
        // pixels.
        const int bottom = whole((top_margin_ + raster_y_ + 720.0 / resolution_) * bitmap.dpi / 720.0);
        int dots = static_cast<int>(bytes.size()) * 8;
        // Drops the padding bits of the last byte: a width of 10 draws 10 of the 16 dots in two
        // bytes.
        if (source_width_ > 0) dots = std::min(dots, source_width_);
        for (int y = std::max(top, 0); y < std::min(std::max(bottom, top + 1), bitmap.height_px); ++y) {
            for (int dot = 0; dot < dots; ++dot) {
                const std::uint8_t byte = bytes[static_cast<std::size_t>(dot / 8)];
                if (byte == 0) {  // most of a plot's rows: paper
                    // Jumps to the byte's last dot, and the loop's ++dot then enters the next
                    // byte: 8 becomes 15, then 16.
                    dot |= 7;
                    continue;
                }
                if ((byte >> (7 - dot % 8) & 1) == 0) continue;
                const int from = left + whole(dot * scale);
                // At least one pixel wide, so a dot does not vanish on a page coarser than the
                // row.
                const int to = std::max(left + whole((dot + 1) * scale), from + 1);
                // Clipped on both sides, because Bitmap::set() does not check its coordinates.
                for (int x = std::max(from, 0); x < std::min(to, bitmap.width_px); ++x) bitmap.set(x, y);
            }
        }
    }

    // The size commands only store width and height, A and B in units, H and V in decipoints. P
    // draws with the stored size at the cursor and leaves both cursor and size as they were.
    bool rectangle(const printing::Command& c, char k, const Value& v) {
        switch (k) {
            case 'A':
                rule_width_ = within_paper(std::max(0.0, v.number) * 720.0 / units_per_inch_);
                return true;
            case 'H': rule_width_ = within_paper(std::max(0.0, v.number)); return true;
            case 'B':
                rule_height_ = within_paper(std::max(0.0, v.number) * 720.0 / units_per_inch_);
                return true;
            case 'V': rule_height_ = within_paper(std::max(0.0, v.number)); return true;
            case 'G': return true;
            case 'P': {
                const int fill = whole(v.number);
                // 0 fills with toner and 1 erases to paper, even over dots drawn earlier; other
                // fills are noted and leave the page untouched.
                if (fill != 0 && fill != 1) {
                    note(c.offset, "rectangle fill " + std::to_string(fill) + " is not drawn");
                    return true;
                }
                Bitmap& bitmap = page();
                marked_ = true;
                const auto to_px = [&](double dp) { return whole(dp * bitmap.dpi / 720.0); };
                const int x0 = std::max(to_px(logical_page_left_decipoints + x_), 0);
                const int y0 = std::max(to_px(top_margin_ + y_), 0);
                // Each edge is rounded by itself and the far one is left out, so touching
                // rectangles share an edge without overlap. At 300 dpi with x_ at 0, a width of
                // 2.4 runs from 75 to 76, one pixel; a width of 0 draws none.
                const int x1 =
                    std::min(to_px(logical_page_left_decipoints + x_ + rule_width_), bitmap.width_px);
                const int y1 = std::min(to_px(top_margin_ + y_ + rule_height_), bitmap.height_px);
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) fill == 0 ? bitmap.set(x, y) : bitmap.clear(x, y);
                return true;
            }
            default:
                note(c.offset, "ESC *c" + printing::quoted_value(c.value) + k + " is not understood");
                return true;
        }
    }

    bool eject(std::size_t offset) {
        // With nothing drawn, a form feed still yields a blank page, at the current resolution.
        Bitmap ejected = page_ ? std::move(*page_) : blank(resolution_);
        const bool too_many = out_->pages.size() >= limits_.max_pages;
        // Tested before the page is stored, so a refusal keeps the pages already in the result.
        // With max_pages at 200, the 201st eject is refused.
        if (too_many || page_bytes_ + ejected.dots.size() > limits_.max_page_bytes) {
            out_->error = too_many
                              ? "more than " + std::to_string(limits_.max_pages) + " pages"
                              : "more than " + std::to_string(limits_.max_page_bytes >> 20) + " MiB of pages";
            out_->error += " at byte " + std::to_string(offset);
            out_->error_offset = offset;
            page_.reset();
            return false;
        }
        page_bytes_ += ejected.dots.size();
        out_->pages.push_back(Page{std::move(ejected), offset});
        // The optional still holds the moved-from bitmap; clearing it makes page() build a new
        // one.
        page_.reset();
        marked_ = false;
        return true;
    }

    // Whether a note would be kept, counting it when not: a flood of stray bytes costs
    // no message for each.
    bool noting() {
        if (out_->notes.size() < limits_.max_notes) return true;
        // Counted here because the caller then skips note(), which would otherwise count it.
        ++out_->notes_left_out;
        return false;
    }

    void note(std::size_t offset, std::string text) {
        if (out_->notes.size() < limits_.max_notes)
            out_->notes.push_back({offset, std::move(text)});
        else
            ++out_->notes_left_out;
    }

    Limits limits_;
    Rendered* out_;
    // Empty until something is drawn, and again after each eject.
    std::optional<Bitmap> page_;
    std::size_t page_bytes_ = 0;  // of the pages ejected
    // Something was placed on the page since the last eject, white rows and erasing rectangles
    // included.
    bool marked_ = false;
    // Set by a universal exit, cleared by the next other parameterized command.
    bool after_uel_ = false;

    double x_ = 0;  // decipoints from the logical page's left edge
    double y_ = 0;  // decipoints from the top margin
    double top_margin_ = default_top_margin_decipoints;
    double vmi_ = 120;  // 6 lines an inch
    double hmi_ = 72;   // 10 characters an inch
    int units_per_inch_ = 300;
    // For the rows to come and for a new page's bitmap; an existing bitmap keeps its own dpi.
    int resolution_ = 75;
    bool raster_ = false;
    // Measured like x_ and y_, from the logical page's left edge and the top margin.
    double raster_left_ = 0;
    double raster_y_ = 0;
    int compression_ = 0;
    int source_width_ = -1;
    // The row that the next delta row changes.
    std::vector<std::uint8_t> seed_;
    double rule_width_ = 0;
    double rule_height_ = 0;
};

}  // namespace

Rendered render(printing::Source& stream, const Limits& limits) {
    Rendered out;
    // Keeps a pointer to out, which therefore has to be declared first and outlive it.
    Renderer renderer(limits, out);
    bool refused = false;
    const printing::DecodeEnd end =
        printing::decode_each(stream, printing::Mode::lenient, [&](printing::Command&& command) {
            refused = !renderer.command(command);
            return !refused;
        });
    // eject() has already written the error into out.
    if (refused) return out;
    // finish() is not reached on a decoding error, so a half-drawn page is left out and only
    // ejected pages are returned.
    if (!end.ok()) {
        out.error = end.error;
        out.error_offset = end.error_offset;
        return out;
    }
    // The answer can be ignored: a refusal of this last page is recorded in out.error.
    renderer.finish(end.size);
    return out;
}

Rendered render(std::string_view stream, const Limits& limits) {
    struct Whole : printing::Source {
        std::string_view bytes;
        // The first call gives the whole stream and leaves an empty view behind, which later calls
        // return.
        std::string_view next() override { return std::exchange(bytes, {}); }
    } whole;
    whole.bytes = stream;
    return render(whole, limits);
}

}  // namespace printing
