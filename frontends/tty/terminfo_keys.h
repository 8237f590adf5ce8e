#pragma once
// The keys a terminal type's terminfo entry describes, as PC keys. Pure: the entry's
// strings come in as a map (the front end reads them with tigetstr), the table the key
// decoder matches first comes out.
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_keys.h"

namespace frontends::tty {

// Capability name ("kcuu1") to the string the entry gives it; absent ones left out.
using EntryStrings = std::map<std::string, std::string, std::less<>>;

// The key capabilities the front end reads: every key the program can receive. In the
// order in which they claim a string two of them share.
std::span<const std::string_view> key_capabilities();

struct EntryKey {
    std::string sequence;  // what the terminal sends
    vpc::KeyBytes codes;   // what the program receives: a character code, or 0 and a scan code
    // Taken only where the decoder's own table has no key for the string: kf13 to kf24
    // are Shift with F1 to F12 in xterm's count, but F11 to F20 of a DEC keyboard on the
    // VT220's kin (rxvt's kf21, ESC [ 23 $, is its Shift-F11), and the decoder knows
    // those terminals' own modifiers.
    bool after_own = false;
    bool operator==(const EntryKey&) const = default;
};

// The entry's keys the decoder takes, in the order of key_capabilities(). Left to the
// decoder's own table: a string of one byte that a PC key of its own sends (Backspace,
// Tab, Enter as CR or LF, Escape, DEL, Ctrl-C, Ctrl-@) or that is a printable character,
// and an empty string. A string the entry gives two keys is there twice.
std::vector<EntryKey> entry_keys(const EntryStrings& strings);

}  // namespace frontends::tty
