#pragma once
// The PC keyboard's extended keys as the program receives them: 0, then the scan code.
// One table for every front end that turns real keys into PC keys, for the key scripts
// and for the tests.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vpc {

// Key bytes as they travel from a front end to the machine's key queue: a character
// code, or 0 and a scan code for a function or cursor key, as getch gives them.
using KeyBytes = std::vector<std::uint8_t>;

enum class PcKey : std::uint8_t {
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
};

// Scan codes of the enhanced keyboard, alone and with Shift, Ctrl, Alt. Shift leaves the
// grey cursor keys as they are; the function keys have codes of their own.
struct ScanCodes {
    std::string_view name;  // as key scripts spell it
    std::uint8_t plain, shift, ctrl, alt;
};

inline constexpr std::array<ScanCodes, 22> scan_code_table = {{
    {"F1", 59, 84, 94, 104},     {"F2", 60, 85, 95, 105},     {"F3", 61, 86, 96, 106},
    {"F4", 62, 87, 97, 107},     {"F5", 63, 88, 98, 108},     {"F6", 64, 89, 99, 109},
    {"F7", 65, 90, 100, 110},    {"F8", 66, 91, 101, 111},    {"F9", 67, 92, 102, 112},
    {"F10", 68, 93, 103, 113},   {"F11", 133, 135, 137, 139}, {"F12", 134, 136, 138, 140},
    {"Up", 72, 72, 141, 152},    {"Down", 80, 80, 145, 160},  {"Left", 75, 75, 115, 155},
    {"Right", 77, 77, 116, 157}, {"Home", 71, 71, 119, 151},  {"End", 79, 79, 117, 159},
    {"PgUp", 73, 73, 132, 153},  {"PgDn", 81, 81, 118, 161},  {"Ins", 82, 82, 146, 162},
    {"Del", 83, 83, 147, 163},
}};

constexpr const ScanCodes& scan_codes(PcKey key) { return scan_code_table[static_cast<std::size_t>(key)]; }

// A byte the program has no use for (code page 437's no-break space): what a key without
// a PC counterpart, or pasted text, becomes. The form beeps at it; a plot screen takes it
// as the key that goes on.
inline constexpr int refused_key = 0xFF;

// Ctrl-C as getch gives it on a PC: the character code 3.
inline constexpr int ctrl_c_key = 3;

}  // namespace vpc
