// The graphics driver file: our own small text format, described in platform/README.md.
#include <charconv>
#include <set>

#include "host/escaped.h"
#include "platform/graphics_device.h"

namespace vpc {
namespace {

constexpr std::string_view driver_file_magic = "FILTRESP-GRAPHICS-DRIVER 1";
constexpr int max_side_px = 4096;
constexpr int max_int16 = 32767;  // the program keeps mode numbers and aspects in 16-bit ints

constexpr const char* field_names[] = {"mode number", "width", "height", "colours", "x aspect"};

// The blanks and CR that may end a line (CRLF files); the magic line may not start with any.
std::string_view trim_end(std::string_view s) { return s.substr(0, s.find_last_not_of(" \t\r") + 1); }

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::string line_number(int number) { return "line " + std::to_string(number) + ": "; }

// Five decimal integers separated by blanks, nothing else. On failure, error says which
// field and why.
std::optional<GraphicsMode> parse_mode(std::string_view line, std::string& error) {
    int fields[5] = {};
    const char* p = line.data();
    const char* const end = line.data() + line.size();
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        while (p != end && (*p == ' ' || *p == '\t')) ++p;
        if (p == end) {
            error =
                std::to_string(i) + " numbers; a mode has 5 (mode number, width, height, colours, x aspect)";
            return std::nullopt;
        }
        const char* token_end = p;
        while (token_end != end && *token_end != ' ' && *token_end != '\t') ++token_end;
        const std::string_view token(p, static_cast<std::size_t>(token_end - p));
        // from_chars takes a minus sign, and "-0" would pass every range check.
        const auto [next, failure] = token.front() == '-'
                                         ? std::from_chars_result{p, std::errc::invalid_argument}
                                         : std::from_chars(p, token_end, fields[i]);
        if (failure == std::errc::result_out_of_range) {
            error = std::string("the ") + field_names[i] + " " + printable(token) + " is out of range";
            return std::nullopt;
        }
        if (failure != std::errc{} || next != token_end) {
            error =
                std::string("the ") + field_names[i] + " " + printable(token) + " is not a decimal number";
            return std::nullopt;
        }
        p = token_end;
    }
    while (p != end && (*p == ' ' || *p == '\t')) ++p;
    if (p != end) {
        error = "more than 5 numbers; a mode has 5 (mode number, width, height, colours, x aspect)";
        return std::nullopt;
    }
    const GraphicsMode mode{fields[0], fields[1], fields[2], fields[3], fields[4]};
    const auto outside = [&](int field, int low, int high) {
        if (fields[field] >= low && fields[field] <= high) return false;
        error = std::string("the ") + field_names[field] + " " + std::to_string(fields[field]) + " is not " +
                std::to_string(low) + " to " + std::to_string(high);
        return true;
    };
    if (outside(0, 0, max_int16) || outside(1, 1, max_side_px) || outside(2, 1, max_side_px))
        return std::nullopt;
    // The framebuffer and every front end's palette hold the 16 PC colours.
    if (mode.colours != 16) {
        error = std::to_string(mode.colours) + " colours; only 16 are known";
        return std::nullopt;
    }
    if (outside(4, 1, max_int16)) return std::nullopt;
    return mode;
}

}  // namespace

// A person reads the reason in a terminal: the file's bytes must not reach it as they are.
std::string printable(std::string_view text, std::size_t longest) {
    return "'" + host::escaped(text, longest, "\\'") + "'";
}

DriverFileResult parse_driver_file(std::string_view text) {
    std::vector<GraphicsMode> modes;
    std::set<int> numbers;
    int number = 0;
    while (!text.empty() || number == 0) {
        ++number;
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        if (number == 1) {
            if (trim_end(line) == driver_file_magic) continue;
            std::string error = line_number(1) + printable(trim_end(line)) + " is not '" +
                                std::string(driver_file_magic) + "'";
            if (line.starts_with("\xef\xbb\xbf")) error += " (the file starts with a byte-order mark)";
            return {std::nullopt, error};
        }
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        std::string error;
        const auto mode = parse_mode(line, error);
        if (!mode) return {std::nullopt, line_number(number) + error};
        if (!numbers.insert(mode->number).second)
            return {std::nullopt,
                    line_number(number) + "mode " + std::to_string(mode->number) + " is given twice"};
        modes.push_back(*mode);
    }
    if (modes.empty()) return {std::nullopt, "no mode in the file"};
    return {std::move(modes), {}};
}

}  // namespace vpc
