#include "frontends/tty/key_decoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "frontends/tty/screen_limits.h"
#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace frontends::tty {

namespace {

constexpr char esc = '\x1b';

using Key = vpc::PcKey;

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta). Combinations have no
// PC scan code and are refused.
void emit_key(Key key, int modifier, vpc::KeyBytes& keys) {
    const vpc::ScanCodes& codes = scan_codes(key);
    int scan = 0;
    switch (modifier) {
        case 1: scan = codes.plain; break;
        case 2: scan = codes.shift; break;
        case 3: scan = codes.alt; break;
        case 5: scan = codes.ctrl; break;
        default: keys.push_back(vpc::refused_key); return;
    }
    keys.push_back(0);
    keys.push_back(scan);
}

// The number in "ESC [ n ~": VT220 and xterm, the Linux console, rxvt, tmux.
std::optional<Key> tilde_key(int number) {
    switch (number) {
        case 1:
        case 7: return Key::home;  // 7 and 8: rxvt
        case 2: return Key::insert;
        case 3: return Key::del;
        case 4:
        case 8: return Key::end;
        case 5: return Key::page_up;
        case 6: return Key::page_down;
        case 11: return Key::f1;  // 11 to 15: rxvt, PuTTY, xterm's VT220 keyboard
        case 12: return Key::f2;
        case 13: return Key::f3;
        case 14: return Key::f4;
        case 15: return Key::f5;
        case 17: return Key::f6;
        case 18: return Key::f7;
        case 19: return Key::f8;
        case 20: return Key::f9;
        case 21: return Key::f10;
        case 23: return Key::f11;
        case 24: return Key::f12;
        default: return std::nullopt;
    }
}

// The final letter of "ESC [ A" and of "ESC O A" (application cursor mode).
std::optional<Key> letter_key(char final) {
    switch (final) {
        case 'A': return Key::up;
        case 'B': return Key::down;
        case 'C': return Key::right;
        case 'D': return Key::left;
        case 'H': return Key::home;
        case 'F': return Key::end;
        case 'P': return Key::f1;
        case 'Q': return Key::f2;
        case 'R': return Key::f3;
        case 'S': return Key::f4;
        default: return std::nullopt;
    }
}

// "ESC O" and a letter: F1 to F4 everywhere, F5 to F12 as well where the keyboard has
// VT100 function keys (PuTTY's VT100+ mode, the Mach console). F9 takes "ESC O X" from
// the application keypad's "=", which the form refuses anyway.
std::optional<Key> ss3_function_key(char final) {
    if (final >= 'P' && final <= 'Z') return static_cast<Key>(static_cast<int>(Key::f1) + (final - 'P'));
    if (final == '[') return Key::f12;
    return std::nullopt;
}

// The SCO console's "ESC [" and one character: F1 to F12, then with Shift, with Ctrl,
// with Ctrl and Shift, in this order.
constexpr std::string_view sco_function_keys = "MNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz@[\\]^_`{";
constexpr int sco_modifiers[] = {1, 2, 5, 6};

// The numeric keypad in application mode sends "ESC O" and a letter for each key.
std::optional<int> keypad_character(char final) {
    if (final >= 'p' && final <= 'y') return '0' + (final - 'p');
    switch (final) {
        case 'M': return 13;
        case 'j': return '*';
        case 'k': return '+';
        case 'l': return ',';
        case 'm': return '-';
        case 'n': return '.';
        case 'o': return '/';
        case 'X': return '=';
        default: return std::nullopt;
    }
}

// Parameters "n;m;..." as numbers; an empty one is 0, a missing one is absent.
std::vector<int> numbers_of(std::string_view parameters) {
    std::vector<int> numbers;
    if (parameters.empty()) return numbers;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(parameters.find_first_of(";:", start), parameters.size());
        int value = 0;
        std::from_chars(parameters.data() + start, parameters.data() + end, value);
        numbers.push_back(value);
        if (end == parameters.size()) break;
        start = end + 1;
    }
    return numbers;
}

int parameter(const std::vector<int>& numbers, std::size_t index, int absent) {
    return index < numbers.size() && numbers[index] != 0 ? numbers[index] : absent;
}

std::optional<int> cp437_code_of(char32_t code_point) {
    for (int code = 128; code < 256; ++code)
        if (vpc::cp437_to_unicode[static_cast<std::size_t>(code)] == code_point) return code;
    return std::nullopt;
}

constexpr std::string_view paste_end = "\x1b[201~";

// A sequence longer than any key's is junk; dropping it keeps a flood from growing the
// buffer without bound.
constexpr std::size_t longest_sequence = 64;

// A control sequence's parts after "ESC [": a private marker, parameters, intermediate
// bytes and the final byte at end, when end is inside the input.
struct CsiShape {
    char private_marker = 0;
    std::string_view parameters;
    std::size_t end = 0;
    bool rxvt_shift = false;
    bool broken = false;  // at end stands a byte that cannot be part of it
};

CsiShape csi_shape(std::string_view input) {
    CsiShape shape;
    std::size_t i = 2;
    if (i < input.size() && input[i] >= 0x3C && input[i] <= 0x3F) shape.private_marker = input[i++];
    const std::size_t parameters_start = i;
    while (i < input.size() && input[i] >= 0x30 && input[i] <= 0x3F) ++i;
    shape.parameters = input.substr(parameters_start, i - parameters_start);
    // rxvt ends Shift with a cursor or editing key in "$", which is otherwise an
    // intermediate byte: it is the end when nothing that could end a sequence follows.
    shape.rxvt_shift = shape.private_marker == 0 && i < input.size() && input[i] == '$' &&
                       (i + 1 == input.size() || static_cast<unsigned char>(input[i + 1]) < 0x40);
    if (!shape.rxvt_shift)
        while (i < input.size() && input[i] >= 0x20 && input[i] <= 0x2F) ++i;
    shape.end = i;
    if (i < input.size() && !shape.rxvt_shift) {
        const auto final = static_cast<unsigned char>(input[i]);
        shape.broken = final < 0x40 || final > 0x7E;
    }
    return shape;
}

// The end of "ESC O", the modifier digits old xterms put between, and a final byte.
std::size_t ss3_end(std::string_view input) {
    std::size_t i = 2;
    while (i < input.size() && input[i] >= '0' && input[i] <= '9') ++i;
    return i;
}

bool ss3_broken_by(char final) {
    return static_cast<unsigned char>(final) < 0x20 || static_cast<unsigned char>(final) == 0x7F;
}

}  // namespace

KeyDecoder::KeyDecoder(const EntryStrings& entry)
    : function_keys_(function_keys_of(entry.contains("kf1") ? std::string_view(entry.find("kf1")->second)
                                                            : std::string_view())),
      entry_keys_() {
    const auto own_reading = [&](const std::string& sequence) {
        KeyDecoder own(function_keys_);
        vpc::KeyBytes read = own.feed(sequence, 0);
        const vpc::KeyBytes rest = own.feed("", escape_timeout_ms);
        read.insert(read.end(), rest.begin(), rest.end());
        return read;
    };
    for (EntryKey& key : entry_keys(entry)) {
        if (key.after_own && own_reading(key.sequence) != vpc::KeyBytes{vpc::refused_key}) continue;
        const auto same = std::find_if(entry_keys_.begin(), entry_keys_.end(),
                                       [&](const EntryKey& known) { return known.sequence == key.sequence; });
        if (same == entry_keys_.end()) {
            entry_starts_[static_cast<unsigned char>(key.sequence[0])] = true;
            entry_keys_.push_back(std::move(key));
            continue;
        }
        // An entry that gives one string to two keys is wrong about one of them (kf5 and
        // kf10 both "ESC [ 21 ~" on ncsa-vt220, Up and Down both "ESC [ A" on visa50):
        // the one the decoder's own table reads it as, else the first (kf10 before kf16,
        // F4 with Shift, on pcvt25-color), is the better guess.
        if (own_reading(key.sequence) == key.codes) same->codes = std::move(key.codes);
    }
}

FunctionKeys function_keys_of(std::string_view kf1) {
    return kf1 == "\x1b[M" ? FunctionKeys::sco : FunctionKeys::vt;
}

vpc::KeyBytes KeyDecoder::feed(std::string_view bytes, int elapsed_ms) {
    vpc::KeyBytes keys;
    const int elapsed = std::clamp(elapsed_ms, 0, paste_timeout_ms);
    if (!pending_.empty()) {
        pending_age_ms_ += elapsed;
        if (pending_age_ms_ >= escape_timeout_ms) {
            rescanned_bytes_ += pending_.size();
            std::size_t position = 0;
            while (position < pending_.size())
                position += decode_one(std::string_view(pending_).substr(position), true, keys);
            pending_.clear();
        }
    }
    if (pending_.empty()) pending_age_ms_ = 0;
    // The silence before these bytes: a string or a paste that has gone quiet without its
    // end is over, and these bytes are keys again.
    const int silence_ms = std::min(quiet_ms_ + elapsed, paste_timeout_ms);
    if (string_introducer_ != 0 && silence_ms >= escape_timeout_ms) {
        string_introducer_ = 0;
        string_escape_ = false;
    }
    if (in_paste_ && silence_ms >= paste_timeout_ms) end_paste(keys);
    quiet_ms_ = bytes.empty() ? silence_ms : 0;
    rescanned_bytes_ += pending_.size();
    pending_.append(bytes);

    std::size_t position = 0;
    while (position < pending_.size()) {
        const std::size_t used = decode_one(std::string_view(pending_).substr(position), false, keys);
        if (used == 0) break;
        position += used;
    }
    if (position > 0) {
        pending_.erase(0, position);
        pending_age_ms_ = 0;
    }
    return keys;
}

int KeyDecoder::wait_limit_ms() const noexcept {
    int limit = -1;
    const auto at_most = [&](int ms) {
        limit = limit < 0 ? std::max(ms, 0) : std::min(limit, std::max(ms, 0));
    };
    if (!pending_.empty()) at_most(escape_timeout_ms - pending_age_ms_);
    if (string_introducer_ != 0) at_most(escape_timeout_ms - quiet_ms_);
    if (in_paste_) at_most(paste_timeout_ms - quiet_ms_);
    return limit;
}

// The entry's key at the start of input, by the rule at KeyDecoder: 0 while the bytes
// may still become a longer reading, nothing where the decoder's own table reads them.
std::optional<std::size_t> KeyDecoder::decode_entry(std::string_view input, bool timed_out,
                                                    vpc::KeyBytes& keys) const {
    const EntryKey* longest = nullptr;
    bool may_grow = false;
    for (const EntryKey& key : entry_keys_) {
        if (input.starts_with(key.sequence)) {
            if (longest == nullptr || key.sequence.size() > longest->sequence.size()) longest = &key;
        } else if (std::string_view(key.sequence).starts_with(input)) {
            may_grow = true;
        }
    }
    if (may_grow && !timed_out) return 0;
    if (longest == nullptr) return std::nullopt;
    const std::size_t own = own_length(input);
    if (own == 0 && !timed_out) return 0;
    if (own > longest->sequence.size()) return std::nullopt;
    keys.insert(keys.end(), longest->codes.begin(), longest->codes.end());
    return longest->sequence.size();
}

// How many bytes the decoder's own table reads at the start of input, 0 while that may
// still grow; what decode_one would consume, without its effects. A terminal string
// counts as its introducer alone.
std::size_t KeyDecoder::own_length(std::string_view input) const {
    const auto byte = static_cast<unsigned char>(input[0]);
    if (byte >= 0x80) {
        vpc::KeyBytes unused;
        return decode_utf8(input, false, unused);
    }
    if (byte != static_cast<unsigned char>(esc)) return 1;
    if (input.size() < 2) return 0;
    switch (input[1]) {
        case '[': return csi_length(input);
        case 'O': {
            const std::size_t end = ss3_end(input);
            if (end >= input.size()) return end < longest_sequence ? 0 : input.size();
            return ss3_broken_by(input[end]) ? end : end + 1;
        }
        case esc: return 1;
        default: return static_cast<unsigned char>(input[1]) >= 0x80 ? 1 : 2;
    }
}

// decode_csi's length, as it reads before the timeout.
std::size_t KeyDecoder::csi_length(std::string_view input) const {
    if (function_keys_ == FunctionKeys::sco && input.size() >= 3 && input[2] != 'Z' &&
        sco_function_keys.find(input[2]) != std::string_view::npos)
        return 3;
    if (input.size() >= 3 && input[2] == '[') return input.size() < 4 ? 0 : 4;
    if (input.size() >= 3 && input[2] == 'M') return input.size() < 6 ? 0 : 6;
    const CsiShape shape = csi_shape(input);
    if (shape.end >= input.size()) return shape.end < longest_sequence ? 0 : input.size();
    return shape.broken ? shape.end : shape.end + 1;
}

// Each decode function consumes one sequence and returns its length, or 0 while the
// sequence is incomplete and may still be completed. With timed_out it never returns 0.
std::size_t KeyDecoder::decode_one(std::string_view input, bool timed_out, vpc::KeyBytes& keys) {
    if (in_paste_) return skip_paste(input, timed_out, keys);
    if (string_introducer_ != 0) return skip_string(input, timed_out);
    const auto byte = static_cast<unsigned char>(input[0]);
    if (entry_starts_[byte])
        if (const auto used = decode_entry(input, timed_out, keys)) return *used;
    if (byte == static_cast<unsigned char>(esc)) return decode_escape(input, timed_out, keys);
    if (byte >= 0x80) return decode_utf8(input, timed_out, keys);
    switch (byte) {
        case 0: keys.insert(keys.end(), {0, 3}); break;  // Ctrl-@, as the PC gives it
        case 0x7F: keys.push_back(8); break;             // Backspace, as most terminals send it
        case '\n': keys.push_back(13); break;
        default: keys.push_back(byte); break;
    }
    return 1;
}

std::size_t KeyDecoder::decode_escape(std::string_view input, bool timed_out, vpc::KeyBytes& keys) {
    if (input.size() < 2) {
        if (!timed_out) return 0;
        keys.push_back(27);
        return 1;
    }
    const char introducer = input[1];
    switch (introducer) {
        case '[': return decode_csi(input, timed_out, keys);
        case 'O': return decode_ss3(input, timed_out, keys);
        case ']':
        case 'P':
        case '_':
        case '^':
        case 'X':
            // OSC, DCS, APC, PM, SOS: answers of the terminal, skipped as they arrive, so
            // an endless one is read once and never held.
            string_introducer_ = introducer;
            string_escape_ = false;
            return 2 + skip_string(input.substr(2), timed_out);
        case esc: keys.push_back(27); return 1;
        default:
            if (static_cast<unsigned char>(introducer) >= 0x80) {
                keys.push_back(27);
                return 1;
            }
            keys.push_back(vpc::refused_key);  // Alt with a character: no use on the form
            return 2;
    }
}

std::size_t KeyDecoder::decode_csi(std::string_view input, bool timed_out, vpc::KeyBytes& keys) {
    // No SCO console sends the Linux console's "ESC [ [ A", which is Ctrl-Shift-F6 there.
    if (function_keys_ == FunctionKeys::sco && input.size() >= 3) {
        const std::size_t index = sco_function_keys.find(input[2]);
        // "ESC [ Z" is Shift-Tab there too, as terminfo's kcbt says.
        if (index != std::string_view::npos && input[2] != 'Z') {
            emit_key(static_cast<Key>(static_cast<int>(Key::f1) + static_cast<int>(index % 12)),
                     sco_modifiers[index / 12], keys);
            return 3;
        }
    }
    // The Linux console's F1 to F5: "ESC [ [ A" to "ESC [ [ E".
    if (input.size() >= 3 && input[2] == '[') {
        if (input.size() < 4) {
            if (!timed_out) return 0;
            keys.push_back(vpc::refused_key);
            return input.size();
        }
        if (input[3] >= 'A' && input[3] <= 'E')
            emit_key(static_cast<Key>(static_cast<int>(Key::f1) + (input[3] - 'A')), 1, keys);
        else
            keys.push_back(vpc::refused_key);
        return 4;
    }
    // An X10 mouse report: "ESC [ M" and three bytes of button and position.
    if (input.size() >= 3 && input[2] == 'M') {
        if (input.size() < 6) return timed_out ? input.size() : 0;
        return 6;
    }

    const CsiShape shape = csi_shape(input);
    const std::size_t i = shape.end;
    const char private_marker = shape.private_marker;
    const std::string_view parameters = shape.parameters;
    if (i >= input.size()) {
        if (!timed_out && i < longest_sequence) return 0;
        keys.push_back(vpc::refused_key);
        return input.size();
    }
    const char final = input[i];
    const std::size_t length = i + 1;
    // rxvt's modified keys end in $ (Shift), ^ (Ctrl) or @ (Ctrl and Shift) instead of ~.
    const bool tilde_like = final == '~' || final == '$' || final == '^' || final == '@';
    if (shape.broken) {
        // Broken off by a byte that cannot be part of it: what follows is decoded anew.
        keys.push_back(vpc::refused_key);
        return i;
    }

    const std::vector<int> numbers = numbers_of(parameters);
    if (private_marker != 0) {
        // Reports: device attributes, SGR mouse, mode reports.
        if (private_marker == '?' && final == 'c') device_attributes_ = std::string(parameters);
        return length;
    }
    if (final == 't') {
        if (numbers.size() == 3 && numbers[0] == 4 && numbers[1] > 0 && numbers[2] > 0)
            text_area_ = within_a_screen(vpc::PixelSize{numbers[2], numbers[1]});
        return length;
    }
    if (final == 'I' || final == 'O') return length;  // focus in and out
    if (tilde_like) {
        const int number = parameter(numbers, 0, 0);
        if (final == '~' && number == 200) {
            in_paste_ = true;
            paste_had_text_ = false;
            return length;
        }
        if (final == '~' && number == 201) return length;
        int modifier = parameter(numbers, 1, 1);
        if (final == '$') modifier = 2;
        if (final == '^') modifier = 5;
        if (final == '@') modifier = 6;
        if (const auto key = tilde_key(number))
            emit_key(*key, modifier, keys);
        else
            keys.push_back(vpc::refused_key);
        return length;
    }
    if (final == 'Z') {  // Shift-Tab
        keys.insert(keys.end(), {0, 15});
        return length;
    }
    if (final >= 'a' && final <= 'd') {  // rxvt's Shift with the arrows
        constexpr Key arrows[] = {Key::up, Key::down, Key::right, Key::left};
        emit_key(arrows[final - 'a'], 2, keys);
        return length;
    }
    if (const auto key = letter_key(final)) {
        emit_key(*key, parameter(numbers, 1, 1), keys);
        return length;
    }
    keys.push_back(vpc::refused_key);
    return length;
}

std::size_t KeyDecoder::decode_ss3(std::string_view input, bool timed_out, vpc::KeyBytes& keys) {
    // Old xterms put the modifier between: "ESC O 2 P" is Shift-F1.
    const std::size_t i = ss3_end(input);
    if (i >= input.size()) {
        if (!timed_out && i < longest_sequence) return 0;
        keys.push_back(vpc::refused_key);
        return input.size();
    }
    const char final = input[i];
    int modifier = 1;
    if (i > 2) std::from_chars(input.data() + 2, input.data() + i, modifier);
    if (final >= 'a' && final <= 'd') {  // rxvt's Ctrl with the arrows
        constexpr Key arrows[] = {Key::up, Key::down, Key::right, Key::left};
        emit_key(arrows[final - 'a'], 5, keys);
    } else if (const auto key = letter_key(final)) {
        emit_key(*key, modifier, keys);
    } else if (const auto function_key = ss3_function_key(final)) {
        emit_key(*function_key, modifier, keys);
    } else if (const auto character = keypad_character(final); character && modifier == 1) {
        keys.push_back(*character);
    } else if (ss3_broken_by(final)) {
        keys.push_back(vpc::refused_key);  // "ESC O" broken off: the control byte is decoded anew
        return i;
    } else {
        keys.push_back(vpc::refused_key);
    }
    return i + 1;
}

// A character the PC's code page has arrives as its code, as a PC with that keyboard
// layout would give it; any other character, or a broken encoding, is refused.
std::size_t KeyDecoder::decode_utf8(std::string_view input, bool timed_out, vpc::KeyBytes& keys) const {
    const auto lead = static_cast<unsigned char>(input[0]);
    std::size_t length = 0;
    char32_t code_point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
    } else {
        keys.push_back(vpc::refused_key);
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= input.size()) {
            if (!timed_out) return 0;
            keys.push_back(vpc::refused_key);
            return input.size();
        }
        const auto continuation = static_cast<unsigned char>(input[i]);
        if ((continuation & 0xC0) != 0x80) {
            keys.push_back(vpc::refused_key);
            return i;
        }
        code_point = (code_point << 6) | (continuation & 0x3F);
    }
    keys.push_back(cp437_code_of(code_point).value_or(vpc::refused_key));
    return length;
}

// Pasted text is not typing: however long, it is one refused key, so the form beeps
// once and no field takes characters that were never typed into it.
std::size_t KeyDecoder::skip_paste(std::string_view input, bool timed_out, vpc::KeyBytes& keys) {
    if (const std::size_t end = input.find(paste_end); end != std::string_view::npos) {
        if (end > 0) paste_had_text_ = true;
        end_paste(keys);
        return end + paste_end.size();
    }
    // Keep a tail that may be the start of the end marker, split across two reads.
    std::size_t keep = timed_out ? 0 : std::min(input.size(), paste_end.size() - 1);
    while (keep > 0 && input.substr(input.size() - keep) != paste_end.substr(0, keep)) --keep;
    const std::size_t used = input.size() - keep;
    if (used > 0) paste_had_text_ = true;
    return used;
}

void KeyDecoder::end_paste(vpc::KeyBytes& keys) {
    in_paste_ = false;
    if (paste_had_text_) keys.push_back(vpc::refused_key);
    paste_had_text_ = false;
}

// Consumes what it is given: the string's end (ST or, for OSC, BEL), or all of it while
// the end has not come. The ESC of a split ST is remembered, not kept. Silence ends the
// string too (timed_out here, or in feed), as it ends every other sequence.
std::size_t KeyDecoder::skip_string(std::string_view input, bool timed_out) {
    for (std::size_t i = 0; i < input.size(); ++i) {
        const bool after_escape = string_escape_;
        string_escape_ = input[i] == esc;
        if ((after_escape && input[i] == '\\') || (string_introducer_ == ']' && input[i] == '\a')) {
            string_introducer_ = 0;
            string_escape_ = false;
            return i + 1;
        }
    }
    if (timed_out) {
        string_introducer_ = 0;
        string_escape_ = false;
    }
    return input.size();
}

}  // namespace frontends::tty
