/*
 * Lists the terminal types that toe reports and reads chosen string capabilities of each through
 * ncurses. The key scan feeds every listed type to the string lookup and keeps the entries that
 * have cup and whose tested keys all start with ESC or 0x9b. The lookup switches ncurses' global
 * current terminal and puts the previous one back before it returns.
 */
#include "terminfo_database.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <sstream>

#include "test_support.h"

namespace frontends::terminal::testing {

std::vector<std::string> terminfo_types() {
    const CommandResult listing = run({"toe", "-a"});
    std::vector<std::string> types;
    std::istringstream text(listing.output);
    std::string line;
    while (std::getline(text, line)) {
        // A line without a blank gives npos, and substr then takes all of it.
        const std::size_t end = line.find_first_of(" \t");
        if (end == 0 || line.empty()) continue;
        types.push_back(line.substr(0, end));
    }
    // unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    return types;
}

std::optional<EntryStrings> terminfo_strings(const std::string& type, const std::vector<std::string>& names) {
    TERMINAL* const before = cur_term;
    int error = 0;
    // The output descriptor is only asked for its size; -1 keeps ncurses off the tests'.
    if (setupterm(type.c_str(), -1, &error) != OK) {
        // ncurses may have made the terminal it failed to set up the current one.
        if (TERMINAL* const made = set_curterm(before); made != before && made != nullptr) del_curterm(made);
        return std::nullopt;
    }
    EntryStrings strings;
    for (const std::string& name : names) {
        const char* const value = tigetstr(const_cast<char*>(name.c_str()));
        // tigetstr returns null for a string the entry lacks and -1 for a name that is no string
        // capability; either is left out of the result.
        if (value != nullptr && value != reinterpret_cast<char*>(-1)) strings.emplace(name, value);
    }
    // set_curterm returns the terminal it replaces, so one call restores the caller's and hands
    // over the entry's to be freed.
    del_curterm(set_curterm(before));
    return strings;
}

std::vector<KeyedEntry> escape_keyed_entries() {
    std::vector<std::string> names = tested_keys;
    names.push_back("cup");
    std::vector<KeyedEntry> entries;
    for (const std::string& type : terminfo_types()) {
        std::optional<EntryStrings> strings = terminfo_strings(type, names);
        if (!strings || !strings->contains("cup")) continue;
        const bool escape_keys =
            std::all_of(tested_keys.begin(), tested_keys.end(), [&](const std::string& key) {
                const auto found = strings->find(key);
                return found != strings->end() && (found->second[0] == '\x1b' || found->second[0] == '\x9b');
            });
        if (escape_keys) entries.push_back({type, std::move(*strings)});
    }
    return entries;
}

// Keys are the type, one space and the capability. The database test expects a listed key to
// decode wrongly, so an entry that works fails there.
std::map<std::string, std::string> entry_key_faults() {
    return {
        {"visa50 kcud1", "Down is ESC [ A, as Up is: the entry says both, the key arrives as Up"},
    };
}

}  // namespace frontends::terminal::testing
