/*
 * Turns a text screen into lines of text and reads such lines back. Formatting writes a header, a
 * framed picture for the eye, then the character codes, the attributes, the cursor and a graphics
 * line. Parsing splits the text into lines, checks their number and the fixed words, and rebuilds
 * the screen from the hex and cursor lines alone, so the picture is not consulted. Both directions
 * share the header, the shape names and the hex line length, but each spells out the order of the
 * parts itself, so a change of layout has to be made in both.
 */
#include "frontends/script/text_dump.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/fd_io.h"
#include "platform/cp437.h"

namespace frontends::script {
using host::append_number;

namespace {

// The parser wants this whole line unchanged, so a dump written under another header text is
// refused.
constexpr std::string_view header = "filtresp-script text dump 1";
constexpr std::string_view hex_digits = "0123456789ABCDEF";
constexpr int hex_line_length = vpc::text_columns * 2;

std::string_view shape_name(vpc::CursorShape shape) {
    switch (shape) {
        case vpc::CursorShape::hidden: return "hidden";
        case vpc::CursorShape::underline: return "underline";
        case vpc::CursorShape::block: return "block";
    }
    return "underline";
}

// Searches the names shape_name gives, so writer and reader cannot drift apart. A new shape must
// join this list too, or its dumps will not parse.
std::optional<vpc::CursorShape> shape_named(std::string_view name) {
    for (auto shape : {vpc::CursorShape::hidden, vpc::CursorShape::underline, vpc::CursorShape::block})
        if (shape_name(shape) == name) return shape;
    return std::nullopt;
}

// The member pointer lets one loop serve both codes and attributes. A byte of 177 becomes B1: 177
// >> 4 is 11, 177 & 0xF is 1.
void append_hex_rows(std::string& out, const vpc::TextScreen& screen, std::uint8_t vpc::Cell::*part) {
    for (int row = 1; row <= vpc::text_rows; ++row) {
        for (int column = 1; column <= vpc::text_columns; ++column) {
            const std::uint8_t byte = screen.at(column, row).*part;
            out += hex_digits[byte >> 4];
            out += hex_digits[byte & 0xF];
        }
        out += '\n';
    }
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Code page 437 stays inside the basic multilingual plane.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Takes small letters too, though append_hex_rows writes only capitals; -1 marks any other
// character.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The views point into text, which must outlive them. A newline at the very end starts no further
// line, so "a\nb\n" and "a\nb" both give two; an empty line in between is kept, and counts.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Indexes text_rows lines from first without checking that they exist: the caller has counted
// them. On false the screen may be partly filled and is to be dropped.
bool parse_hex_rows(const std::vector<std::string_view>& lines, std::size_t first, vpc::TextScreen& screen,
                    std::uint8_t vpc::Cell::*part) {
    for (int row = 1; row <= vpc::text_rows; ++row) {
        const std::string_view line = lines[first + row - 1];
        if (line.size() != hex_line_length) return false;
        for (int column = 1; column <= vpc::text_columns; ++column) {
            const int high = hex_value(line[(column - 1) * 2]);
            const int low = hex_value(line[(column - 1) * 2 + 1]);
            if (high < 0 || low < 0) return false;
            screen.at(column, row).*part = static_cast<std::uint8_t>(high * 16 + low);
        }
    }
    return true;
}

std::optional<int> parse_int(std::string_view text) {
    int value = 0;
    const auto [rest, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits followed by anything else fail, so "12x" is no number; from_chars skips no leading
    // blanks either.
    if (failure != std::errc{} || rest != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string format_text_dump(const vpc::TextScreen& screen, const vpc::Framebuffer* graphics) {
    std::string out;
    out.reserve(16 * 1024);
    out += header;
    out += '\n';
    const std::string rule = "+" + std::string(vpc::text_columns, '-') + "+\n";
    out += rule;
    for (int row = 1; row <= vpc::text_rows; ++row) {
        out += '|';
        for (int column = 1; column <= vpc::text_columns; ++column) {
            // An erased cell (code 0) looks blank; a NUL in the file would not.
            const std::uint8_t ch = screen.at(column, row).ch;
            append_utf8(out, ch == 0 ? U' ' : vpc::cp437_to_unicode[ch]);
        }
        out += "|\n";
    }
    out += rule;
    out += "chars\n";
    // The picture cannot tell code 0 from a space, so the codes follow in full.
    append_hex_rows(out, screen, &vpc::Cell::ch);
    out += "attrs\n";
    append_hex_rows(out, screen, &vpc::Cell::attr);
    out += "cursor ";
    host::append_number(out, screen.cursor_column);
    out += ' ';
    host::append_number(out, screen.cursor_row);
    out += ' ';
    out += shape_name(screen.cursor_shape);
    out += '\n';
    if (graphics) {
        out += "graphics ";
        host::append_number(out, graphics->width_px);
        out += 'x';
        host::append_number(out, graphics->height_px);
        out += '\n';
    } else {
        out += "graphics off\n";
    }
    return out;
}

std::optional<vpc::TextScreen> parse_text_dump(std::string_view text) {
    const std::vector<std::string_view> lines = split_lines(text);
    // header, frame (25 rows between two rules), "chars" and 25, "attrs" and 25, cursor, graphics
    constexpr std::size_t chars_at = 1 + 1 + vpc::text_rows + 1;
    // With 25 rows, chars_at is 28, attrs_at 54 and cursor_at 80, counted from 0, so a dump has
    // exactly 82 lines.
    constexpr std::size_t attrs_at = chars_at + 1 + vpc::text_rows;
    constexpr std::size_t cursor_at = attrs_at + 1 + vpc::text_rows;
    // Must come before any indexing: this count keeps every line number used below in range.
    if (lines.size() != cursor_at + 2) return std::nullopt;
    if (lines[0] != header || lines[chars_at] != "chars" || lines[attrs_at] != "attrs") return std::nullopt;
    // Only the first word is checked; the size or "off" after it is not handed back.
    if (!lines[cursor_at + 1].starts_with("graphics ")) return std::nullopt;

    vpc::TextScreen screen;
    if (!parse_hex_rows(lines, chars_at + 1, screen, &vpc::Cell::ch)) return std::nullopt;
    if (!parse_hex_rows(lines, attrs_at + 1, screen, &vpc::Cell::attr)) return std::nullopt;

    std::string_view cursor = lines[cursor_at];
    if (!cursor.starts_with("cursor ")) return std::nullopt;
    cursor.remove_prefix(7);
    const auto first_space = cursor.find(' ');
    // For "5 12 block" the spaces are at 1 and 4, so the column is "5", the row the 2 characters
    // from 2, and the shape all that is left.
    const auto second_space = cursor.find(' ', first_space == std::string_view::npos ? 0 : first_space + 1);
    if (first_space == std::string_view::npos || second_space == std::string_view::npos) return std::nullopt;
    const auto column = parse_int(cursor.substr(0, first_space));
    const auto row = parse_int(cursor.substr(first_space + 1, second_space - first_space - 1));
    const auto shape = shape_named(cursor.substr(second_space + 1));
    if (!column || !row || !shape) return std::nullopt;
    // Positions count from 1, and parse_int lets zero and negative numbers through, so both ends
    // are checked.
    if (*column < 1 || *column > vpc::text_columns || *row < 1 || *row > vpc::text_rows) return std::nullopt;
    screen.cursor_column = *column;
    screen.cursor_row = *row;
    screen.cursor_shape = *shape;
    return screen;
}

host::FileWrite write_text_dump(const std::filesystem::path& path, const vpc::TextScreen& screen,
                                const vpc::Framebuffer* graphics) {
    // Not synced: a script dumps at every key, and would wait on the disk at every key
    // for files a rerun makes again.
    return host::replace_file(path, format_text_dump(screen, graphics), {.durable = false});
}

std::optional<vpc::TextScreen> read_text_dump(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives the same empty result as a malformed one.
    if (!file) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return parse_text_dump(text);
}

}  // namespace frontends::script
