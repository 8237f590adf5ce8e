/*
 * Builds the shown text byte by byte from the part that is kept.
 */
#include "host/escaped.h"

namespace host {

std::string escaped(std::string_view text, std::size_t longest, std::string_view also) {
    constexpr char hex[] = "0123456789abcdef";
    // longest counts input bytes, so the result can reach four times that, plus the dots.
    const std::string_view kept = text.substr(0, longest);
    std::string shown;
    shown.reserve(kept.size());
    for (const char c : kept) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && also.find(c) == std::string_view::npos) {
            shown += c;
        } else {
            shown += "\\x";
            // High half first: 0x1B gives hex[1] and hex[11], so \x1b.
            shown += hex[byte >> 4];
            shown += hex[byte & 15];
        }
    }
    if (kept.size() < text.size()) shown += "...";
    return shown;
}

}  // namespace host
