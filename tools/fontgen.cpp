// fontgen <8-line font.psf.gz> <16-line font.psf.gz> <16-line fallback.psf.gz> <out.cpp>
//
// Turns Linux console fonts (PSF1 or PSF2, gzip'd, with a Unicode table) into the
// glyph tables of platform/fonts.h, indexed by code page 437 code. The console
// fonts are ordered by their own glyph numbers, not by the PC's codes, so every code
// goes through its Unicode character to find its glyph. Code 0 and any character no
// font has get a blank glyph; the missing ones are listed on stderr.
//
// The 16-line font is the one whose double box lines are really drawn double (the
// form's frame is made of them); it lacks a few letters of code page 437 (å, ì, Å, ò),
// which come from the fallback, a font of the same VGA design. What neither has (the
// half blocks, the smileys in some fonts) takes the 8-line glyph with every row
// doubled, exact for the blocks and readable for the rest, rather than a blank cell.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

struct PsfFont {
    int height = 0;  // rows per glyph; every glyph row is one byte (width 8 or less)
    std::vector<std::uint8_t> glyphs;
    std::map<char32_t, std::size_t> glyph_of;  // first glyph listed for a character wins
};

std::vector<std::uint8_t> read_gzip(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) throw std::runtime_error(path + ": cannot open");
    std::vector<std::uint8_t> data;
    std::array<std::uint8_t, 65536> chunk{};
    for (;;) {
        const int n = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()));
        if (n < 0) {
            gzclose(file);
            throw std::runtime_error(path + ": not a readable gzip file");
        }
        if (n == 0) break;
        data.insert(data.end(), chunk.begin(), chunk.begin() + n);
    }
    gzclose(file);
    return data;
}

std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

void add_mapping(PsfFont& font, char32_t c, std::size_t glyph) { font.glyph_of.try_emplace(c, glyph); }

// The console fonts draw the PC's pointers (codes 16 and 17) as the black triangles.
char32_t alternate_of(char32_t c) {
    switch (c) {
        case 0x25BA: return 0x25B6;
        case 0x25C4: return 0x25C0;
        default: return 0;
    }
}

// The glyph number of c in font, or of its alternate; nothing when the font has neither.
std::optional<std::size_t> glyph_for(const PsfFont& font, char32_t c) {
    for (const char32_t wanted : {c, alternate_of(c)}) {
        if (wanted == 0) continue;
        if (const auto found = font.glyph_of.find(wanted); found != font.glyph_of.end()) return found->second;
    }
    return std::nullopt;
}

// PSF1: 4-byte header; the table gives each glyph 16-bit little-endian characters,
// 0xFFFE starts the combining sequences (skipped), 0xFFFF ends the glyph's entry.
PsfFont parse_psf1(const std::vector<std::uint8_t>& d, const std::string& path) {
    const std::uint8_t mode = d[2];
    PsfFont font;
    font.height = d[3];
    const std::size_t count = (mode & 0x01) ? 512 : 256;
    const std::size_t glyph_bytes = count * font.height;
    if (d.size() < 4 + glyph_bytes) throw std::runtime_error(path + ": truncated glyphs");
    font.glyphs.assign(d.begin() + 4, d.begin() + 4 + static_cast<std::ptrdiff_t>(glyph_bytes));
    if ((mode & 0x06) == 0) throw std::runtime_error(path + ": no Unicode table");
    std::size_t at = 4 + glyph_bytes;
    for (std::size_t glyph = 0; glyph < count; ++glyph) {
        bool in_sequence = false;
        for (;;) {
            if (at + 2 > d.size()) throw std::runtime_error(path + ": truncated Unicode table");
            const char32_t c = d[at] | d[at + 1] << 8;
            at += 2;
            if (c == 0xFFFF) break;
            if (c == 0xFFFE)
                in_sequence = true;
            else if (!in_sequence)
                add_mapping(font, c, glyph);
        }
    }
    return font;
}

// Decodes one UTF-8 character at d[at], advancing at.
char32_t next_utf8(const std::vector<std::uint8_t>& d, std::size_t& at, const std::string& path) {
    const std::uint8_t lead = d[at++];
    int extra = 0;
    char32_t c = 0;
    if (lead < 0x80) return lead;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
    } else
        throw std::runtime_error(path + ": bad UTF-8 in Unicode table");
    for (int i = 0; i < extra; ++i) {
        if (at >= d.size() || (d[at] & 0xC0) != 0x80)
            throw std::runtime_error(path + ": bad UTF-8 in Unicode table");
        c = c << 6 | (d[at++] & 0x3F);
    }
    return c;
}

// PSF2: 32-byte header; the table gives each glyph UTF-8 characters, 0xFE starts the
// combining sequences (skipped), 0xFF ends the glyph's entry.
PsfFont parse_psf2(const std::vector<std::uint8_t>& d, const std::string& path) {
    if (d.size() < 32) throw std::runtime_error(path + ": truncated header");
    const std::uint32_t header_size = le32(d, 8), flags = le32(d, 12), count = le32(d, 16),
                        glyph_size = le32(d, 20), height = le32(d, 24), width = le32(d, 28);
    if (width == 0 || width > 8 || glyph_size != height || height == 0 || height > 64)
        throw std::runtime_error(path + ": only fonts 8 pixels wide or narrower are supported");
    if ((flags & 1) == 0) throw std::runtime_error(path + ": no Unicode table");
    if (count > 65536) throw std::runtime_error(path + ": implausible glyph count");
    PsfFont font;
    font.height = static_cast<int>(height);
    const std::size_t glyph_bytes = std::size_t{count} * glyph_size;
    if (header_size < 32 || d.size() < header_size + glyph_bytes)
        throw std::runtime_error(path + ": truncated glyphs");
    font.glyphs.assign(d.begin() + header_size,
                       d.begin() + static_cast<std::ptrdiff_t>(header_size + glyph_bytes));
    std::size_t at = header_size + glyph_bytes;
    for (std::size_t glyph = 0; glyph < count; ++glyph) {
        bool in_sequence = false;
        for (;;) {
            if (at >= d.size()) throw std::runtime_error(path + ": truncated Unicode table");
            if (d[at] == 0xFF) {
                ++at;
                break;
            }
            if (d[at] == 0xFE) {
                ++at;
                in_sequence = true;
                continue;
            }
            const char32_t c = next_utf8(d, at, path);
            if (!in_sequence) add_mapping(font, c, glyph);
        }
    }
    return font;
}

PsfFont load_font(const std::string& path) {
    const std::vector<std::uint8_t> d = read_gzip(path);
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) return parse_psf1(d, path);
    if (d.size() >= 4 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86)
        return parse_psf2(d, path);
    throw std::runtime_error(path + ": not a PSF font");
}

// The 256 glyphs of one table, rows of each glyph in order. A code the font lacks takes
// its glyph from the first of the fallbacks that has it: a font of the same height as
// it is, one of half the height with each row doubled.
std::vector<std::uint8_t> cp437_glyphs(const PsfFont& font, int height, const std::string& path,
                                       const std::vector<const PsfFont*>& fallbacks = {}) {
    if (font.height != height)
        throw std::runtime_error(path + ": glyphs are " + std::to_string(font.height) + " rows, not " +
                                 std::to_string(height));
    std::vector<std::uint8_t> out(256 * static_cast<std::size_t>(height), 0);
    std::string missing;
    for (std::size_t code = 1; code < 256; ++code) {
        const char32_t c = vpc::cp437_to_unicode[code];
        bool found = false;
        for (const PsfFont* source : fallbacks) {
            if (found) break;
            if (source->height != height && source->height * 2 != height) continue;
            const auto glyph = glyph_for(*source, c);
            if (!glyph) continue;
            const int repeat = height / source->height;
            for (int row = 0; row < height; ++row)
                out[code * height + row] = source->glyphs[*glyph * source->height + row / repeat];
            found = true;
        }
        if (!found) missing += " " + std::to_string(code);
    }
    if (!missing.empty())
        std::fprintf(stderr, "fontgen: %s lacks code page 437 codes%s (left blank)\n", path.c_str(),
                     missing.c_str());
    return out;
}

void write_table(std::ofstream& out, const char* name, const std::vector<std::uint8_t>& glyphs, int height) {
    static constexpr char hex[] = "0123456789ABCDEF";
    out << "const std::array<std::array<std::uint8_t, " << height << ">, 256> " << name << " = {{\n";
    for (int code = 0; code < 256; ++code) {
        out << "    {{";
        for (int row = 0; row < height; ++row) {
            const std::uint8_t b = glyphs[static_cast<std::size_t>(code) * height + row];
            out << (row ? ", " : "") << "0x" << hex[b >> 4] << hex[b & 15];
        }
        out << "}},  // " << code << "\n";
    }
    out << "}};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: fontgen <8-line font.psf.gz> <16-line font.psf.gz> <16-line fallback.psf.gz> "
                     "<out.cpp>\n");
        return 2;
    }
    try {
        const PsfFont font_8 = load_font(argv[1]);
        const PsfFont font_16 = load_font(argv[2]);
        const PsfFont fallback_16 = load_font(argv[3]);
        const auto glyphs_8 = cp437_glyphs(font_8, 8, argv[1], {&font_8});
        const auto glyphs_16 = cp437_glyphs(font_16, 16, argv[2], {&font_16, &fallback_16, &font_8});
        const std::string temp = std::string(argv[4]) + ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << "// Generated by tools/fontgen from " << argv[1] << ", " << argv[2] << " and " << argv[3]
                << ". Do not edit.\n"
                << "#include \"platform/fonts.h\"\n\nnamespace vpc {\n\n";
            write_table(out, "font_8x8", glyphs_8, 8);
            write_table(out, "font_8x16", glyphs_16, 16);
            out << "}  // namespace vpc\n";
            if (!out.flush()) throw std::runtime_error(temp + ": cannot write");
        }
        // Renamed into place so that an interrupted run never leaves a half table for make.
        if (std::rename(temp.c_str(), argv[4]) != 0)
            throw std::runtime_error(std::string(argv[4]) + ": cannot write");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
