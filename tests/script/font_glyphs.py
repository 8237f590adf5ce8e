#!/usr/bin/env python3
# The 8x16 glyph of every code page 437 code, read straight from Debian's console font
# files with Python's own gzip and code page tables, for tests that must not trust the
# program's generated font: one line per code 0..255, its 16 pixel rows as 32 hex digits.
# Run: font_glyphs.py FullGreek-VGA16.psf.gz Uni2-VGA16.psf.gz Uni2-VGA8.psf.gz
#
# A code takes its glyph from the first font that has its character: the 16-line font,
# the 16-line font of the same design, then the 8-line font with every row doubled. Code
# 0 is blank. Codes 1-31 and 127 are the PC's pictures, not control characters, and the
# console fonts draw the pointers (16, 17) as the black triangles.
import gzip
import struct
import sys

PICTURES = {
    1: "☺", 2: "☻", 3: "♥", 4: "♦", 5: "♣", 6: "♠", 7: "•", 8: "◘", 9: "○", 10: "◙",
    11: "♂", 12: "♀", 13: "♪", 14: "♫", 15: "☼", 16: "►", 17: "◄", 18: "↕", 19: "‼",
    20: "¶", 21: "§", 22: "▬", 23: "↨", 24: "↑", 25: "↓", 26: "→", 27: "←", 28: "∟",
    29: "↔", 30: "▲", 31: "▼", 127: "⌂",
}
ALTERNATES = {"►": "▶", "◄": "◀"}


def read_font(path):
    """(height, glyph rows, {character: glyph number}) of a PSF1 or PSF2 file."""
    data = gzip.open(path).read()
    glyph_of = {}
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        rows = data[4:4 + count * height]
        table = data[4 + count * height:]
        entries = [table[i:i + 2] for i in range(0, len(table) - 1, 2)]
        glyph, in_sequence = 0, False
        for entry in entries:
            value = struct.unpack("<H", entry)[0]
            if value == 0xFFFF:
                glyph, in_sequence = glyph + 1, False
            elif value == 0xFFFE:
                in_sequence = True
            elif not in_sequence:
                glyph_of.setdefault(chr(value), glyph)
        return height, rows, glyph_of
    magic, _, header, flags, count, size, height, width = struct.unpack("<8I", data[:32])
    assert magic == 0x864AB572 and flags & 1 and width <= 8 and size == height, path
    rows = data[header:header + count * size]
    table = data[header + count * size:]
    for glyph, entry in enumerate(table.split(b"\xff")[:count]):
        # The characters before the first combining sequence stand for the glyph alone.
        for character in entry.split(b"\xfe")[0].decode("utf-8"):
            glyph_of.setdefault(character, glyph)
    return height, rows, glyph_of


def glyph(fonts, code):
    if code == 0:
        return bytes(16)
    character = PICTURES.get(code) or bytes([code]).decode("cp437")
    for height, rows, glyph_of in fonts:
        for wanted in (character, ALTERNATES.get(character)):
            if wanted in glyph_of:
                start = glyph_of[wanted] * height
                return bytes(rows[start + row * height // 16] for row in range(16))
    return bytes(16)


def main():
    fonts = [read_font(path) for path in sys.argv[1:]]
    for code in range(256):
        print(glyph(fonts, code).hex())


main()
