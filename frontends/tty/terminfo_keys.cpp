#include "frontends/tty/terminfo_keys.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/pc_keys.h"

namespace frontends::tty {

namespace {

using vpc::PcKey;
using vpc::scan_codes;

// What the program receives for one capability: a character code, or 0 and a scan code.
struct Capability {
    std::string_view name;
    int code = 0;
    int scan = -1;  // -1: the code alone
    bool shifted_function = false;
};

constexpr Capability plain(std::string_view name, PcKey key) { return {name, 0, scan_codes(key).plain}; }
constexpr Capability shifted(std::string_view name, PcKey key) {
    return {name, 0, scan_codes(key).shift, true};
}
constexpr Capability character(std::string_view name, int code) { return {name, code, -1}; }

// The plain keys first, so that an entry giving a shifted or keypad key the string of a
// plain one (ka1 as khome's ESC [ H) keeps the plain key. kf13 to kf24 are F1 to F12
// with Shift, as ncurses counts them. Shift leaves the PC's grey cursor and editing keys
// as they are, so their shifted capabilities are the keys themselves. The keypad's four
// corners are its cursor functions, the PC's keypad with Num Lock off (the centre has
// no PC code then and is left to the decoder), its Enter is Enter.
constexpr std::array capabilities = {
    plain("kcuu1", PcKey::up),     plain("kcud1", PcKey::down),
    plain("kcub1", PcKey::left),   plain("kcuf1", PcKey::right),
    plain("kf1", PcKey::f1),       plain("kf2", PcKey::f2),
    plain("kf3", PcKey::f3),       plain("kf4", PcKey::f4),
    plain("kf5", PcKey::f5),       plain("kf6", PcKey::f6),
    plain("kf7", PcKey::f7),       plain("kf8", PcKey::f8),
    plain("kf9", PcKey::f9),       plain("kf10", PcKey::f10),
    plain("kf11", PcKey::f11),     plain("kf12", PcKey::f12),
    plain("khome", PcKey::home),   plain("kend", PcKey::end),
    plain("kich1", PcKey::insert), plain("kdch1", PcKey::del),
    plain("kpp", PcKey::page_up),  plain("knp", PcKey::page_down),
    character("kbs", 8),           character("kent", 13),
    Capability{"kcbt", 0, 15},  // the PC's Shift-Tab
    shifted("kf13", PcKey::f1),    shifted("kf14", PcKey::f2),
    shifted("kf15", PcKey::f3),    shifted("kf16", PcKey::f4),
    shifted("kf17", PcKey::f5),    shifted("kf18", PcKey::f6),
    shifted("kf19", PcKey::f7),    shifted("kf20", PcKey::f8),
    shifted("kf21", PcKey::f9),    shifted("kf22", PcKey::f10),
    shifted("kf23", PcKey::f11),   shifted("kf24", PcKey::f12),
    plain("kLFT", PcKey::left),    plain("kRIT", PcKey::right),
    plain("kHOM", PcKey::home),    plain("kEND", PcKey::end),
    plain("kIC", PcKey::insert),   plain("kDC", PcKey::del),
    plain("kPRV", PcKey::page_up), plain("kNXT", PcKey::page_down),
    plain("ka1", PcKey::home),     plain("ka3", PcKey::page_up),
    plain("kc1", PcKey::end),      plain("kc3", PcKey::page_down),
};

constexpr auto names = [] {
    std::array<std::string_view, capabilities.size()> out{};
    for (std::size_t i = 0; i < capabilities.size(); ++i) out[i] = capabilities[i].name;
    return out;
}();

bool keypad_corner(std::string_view name) {
    return name == "ka1" || name == "ka3" || name == "kc1" || name == "kc3";
}

// The application keypad's strings name the key's digit, not its place: ESC O p to
// ESC O y (SS3 p to y in 8 bits, ESC ? p to y on the VT52). The VT100's keypad has no
// 3 x 3 block of its own, so its entries put their corners on 1, 3, 0 and "."; such a
// key types its digit, as the decoder reads it anyway.
std::optional<int> keypad_digit(std::string_view sequence) {
    const bool introducer =
        (sequence.size() == 3 && (sequence.substr(0, 2) == "\x1bO" || sequence.substr(0, 2) == "\x1b?")) ||
        (sequence.size() == 2 && sequence[0] == '\x8f');
    if (!introducer) return std::nullopt;
    const char last = sequence.back();
    if (last < 'p' || last > 'y') return std::nullopt;
    return '0' + (last - 'p');
}

// One byte that stays what the PC makes of it: the form's own keys would otherwise be
// lost to a terminal whose Left sends ^H or whose Right sends Tab, and Ctrl-C must end
// the program whatever the entry says.
bool pc_own_byte(unsigned char byte) {
    switch (byte) {
        case 0:
        case 3:
        case '\b':
        case '\t':
        case '\n':
        case '\r':
        case 0x1b:
        case 0x7f: return true;
        default: return byte >= 0x20 && byte < 0x7f;
    }
}

vpc::KeyBytes codes_of(const Capability& capability) {
    if (capability.scan < 0) return {static_cast<std::uint8_t>(capability.code)};
    return {static_cast<std::uint8_t>(capability.code), static_cast<std::uint8_t>(capability.scan)};
}

}  // namespace

std::span<const std::string_view> key_capabilities() { return names; }

std::vector<EntryKey> entry_keys(const EntryStrings& strings) {
    std::vector<EntryKey> keys;
    for (const Capability& capability : capabilities) {
        const auto found = strings.find(capability.name);
        if (found == strings.end() || found->second.empty()) continue;
        const std::string& sequence = found->second;
        if (sequence.size() == 1 && pc_own_byte(static_cast<unsigned char>(sequence[0]))) continue;
        vpc::KeyBytes codes = codes_of(capability);
        if (keypad_corner(capability.name))
            if (const auto digit = keypad_digit(sequence)) codes = {static_cast<std::uint8_t>(*digit)};
        keys.push_back({sequence, std::move(codes), capability.shifted_function});
    }
    return keys;
}

}  // namespace frontends::tty
