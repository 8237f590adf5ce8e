// The graphics driver file: our own small text format, described in platform/README.md.
#include <charconv>
#include <set>

#include "platform/graphics_device.h"

namespace vpc {
namespace {

constexpr std::string_view driver_file_magic = "FILTRESP-GRAPHICS-DRIVER 1";
constexpr int max_side_px = 4096;
constexpr int max_int16 = 32767;  // the program keeps mode numbers and aspects in 16-bit ints

// The blanks and CR that may end a line (CRLF files); the magic line may not start with any.
std::string_view trim_end(std::string_view s) { return s.substr(0, s.find_last_not_of(" \t\r") + 1); }

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Five decimal integers separated by blanks, nothing else.
std::optional<GraphicsMode> parse_mode(std::string_view line) {
    int fields[5] = {};
    const char* p = line.data();
    const char* const end = line.data() + line.size();
    for (int& field : fields) {
        while (p != end && (*p == ' ' || *p == '\t')) ++p;
        // from_chars takes a minus sign, and "-0" would pass every range check.
        if (p != end && *p == '-') return std::nullopt;
        const auto [next, error] = std::from_chars(p, end, field);
        if (error != std::errc{} || (next != end && *next != ' ' && *next != '\t')) return std::nullopt;
        p = next;
    }
    if (p != end) return std::nullopt;
    const GraphicsMode mode{fields[0], fields[1], fields[2], fields[3], fields[4]};
    if (mode.number < 0 || mode.number > max_int16) return std::nullopt;
    if (mode.width_px < 1 || mode.width_px > max_side_px || mode.height_px < 1 ||
        mode.height_px > max_side_px)
        return std::nullopt;
    // The framebuffer and every front end's palette hold the 16 PC colours.
    if (mode.colours != 16) return std::nullopt;
    if (mode.x_aspect < 1 || mode.x_aspect > max_int16) return std::nullopt;
    return mode;
}

}  // namespace

std::optional<std::vector<GraphicsMode>> parse_driver_file(std::string_view text) {
    std::vector<GraphicsMode> modes;
    std::set<int> numbers;
    bool first_line = true;
    while (!text.empty() || first_line) {
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        if (first_line) {
            if (trim_end(line) != driver_file_magic) return std::nullopt;
            first_line = false;
            continue;
        }
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const auto mode = parse_mode(line);
        if (!mode || !numbers.insert(mode->number).second) return std::nullopt;
        modes.push_back(*mode);
    }
    if (modes.empty()) return std::nullopt;
    return modes;
}

}  // namespace vpc
