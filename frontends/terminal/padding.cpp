#include "frontends/terminal/padding.h"

namespace frontends::terminal {

namespace {

// The length of a padding request at text's start ("$<", digits with at most one point,
// then "*" or "/" in either order, ">"), 0 where none stands.
std::size_t padding_length(std::string_view text) {
    if (!text.starts_with("$<")) return 0;
    std::size_t i = 2;
    bool digits = false;
    bool point = false;
    while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || (text[i] == '.' && !point))) {
        digits = digits || text[i] != '.';
        point = point || text[i] == '.';
        ++i;
    }
    if (!digits) return 0;
    for (int flags = 0; flags < 2 && i < text.size() && (text[i] == '*' || text[i] == '/'); ++flags) ++i;
    return i < text.size() && text[i] == '>' ? i + 1 : 0;
}

}  // namespace

std::string without_padding(std::string_view capability) {
    std::string out;
    for (std::size_t i = 0; i < capability.size();) {
        if (const std::size_t length = padding_length(capability.substr(i)); length > 0) {
            i += length;
            continue;
        }
        out += capability[i++];
    }
    return out;
}

}  // namespace frontends::terminal
