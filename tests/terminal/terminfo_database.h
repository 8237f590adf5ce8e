#pragma once
// The terminfo database as the tests see it: the name of every entry in it, and an
// entry's strings read through ncurses, as any terminfo program reads them.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/tty/terminfo_keys.h"

namespace frontends::terminal::testing {

using frontends::tty::EntryStrings;

// Every entry once, by its first name (toe -a), sorted.
std::vector<std::string> terminfo_types();

// The strings of the named capabilities the entry has; nothing when the database has no
// such entry.
std::optional<EntryStrings> terminfo_strings(const std::string& type, const std::vector<std::string>& names);

// The entries whose Up, Down, Left, Right, F1 and F10 all begin with ESC or the 8-bit
// CSI and which can place the cursor, as filtresp needs; with those strings and cup.
struct KeyedEntry {
    std::string type;
    EntryStrings strings;
};
std::vector<KeyedEntry> escape_keyed_entries();

// Entries wrong about one of those keys, by type and capability ("visa50 kcud1"): why
// that key cannot work.
std::map<std::string, std::string> entry_key_faults();

inline const std::vector<std::string> tested_keys = {"kcuu1", "kcud1", "kcub1", "kcuf1", "kf1", "kf10"};

}  // namespace frontends::terminal::testing
