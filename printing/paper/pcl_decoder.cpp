#include "printing/paper/pcl_decoder.h"

#include <charconv>
#include <optional>

namespace printing {
namespace {

constexpr char esc = 27;
constexpr char form_feed = 12;

bool in_range(char c, int low, int high) {
    const int code = static_cast<unsigned char>(c);
    return code >= low && code <= high;
}
bool parameterized_character(char c) { return in_range(c, 33, 47); }
bool group_character(char c) { return in_range(c, 96, 126); }
bool terminating_parameter(char c) { return in_range(c, 64, 94); }
bool joining_parameter(char c) { return in_range(c, 96, 126); }
bool two_character_command(char c) { return in_range(c, 48, 126); }
char upper(char c) { return joining_parameter(c) ? static_cast<char>(c - 32) : c; }

// The commands whose value counts the binary bytes that follow them.
bool transfers_data(char parameterized, char group, char parameter) {
    struct Transfer {
        char parameterized, group, parameter;
    };
    constexpr Transfer transfers[] = {
        {'*', 'b', 'W'}, {'*', 'b', 'V'}, {'*', 'c', 'W'}, {'*', 'v', 'W'},
        {'&', 'p', 'X'}, {'(', 's', 'W'}, {')', 's', 'W'},
    };
    for (const auto& t : transfers)
        if (t.parameterized == parameterized && t.group == group && t.parameter == upper(parameter))
            return true;
    return false;
}

std::optional<std::size_t> byte_count(std::string_view value) {
    std::size_t count = 0;
    const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), count);
    if (value.empty() || status != std::errc{} || end != value.data() + value.size()) return std::nullopt;
    return count;
}

class Reader {
public:
    Reader(std::string_view bytes, Mode mode) : bytes_(bytes), lenient_(mode == Mode::lenient) {}

    Decoded run() {
        while (at_ < bytes_.size() && decoded_.ok()) {
            const char c = bytes_[at_];
            if (c == esc)
                escape_sequence();
            else if (c == form_feed || (lenient_ && in_range(c, 0, 31)))
                control(c);
            else if (lenient_)
                text();
            else
                fail("stray byte " + std::to_string(static_cast<unsigned char>(c)) + " outside a command");
        }
        return std::move(decoded_);
    }

private:
    void control(char c) {
        Command command;
        command.kind = Kind::control;
        command.parameter = c;
        command.offset = at_;
        decoded_.commands.push_back(std::move(command));
        ++at_;
    }

    void text() {
        Command command;
        command.kind = Kind::text;
        command.offset = at_;
        const std::size_t begin = at_;
        while (at_ < bytes_.size() && !in_range(bytes_[at_], 0, 31)) ++at_;
        command.data = std::string(bytes_.substr(begin, at_ - begin));
        decoded_.commands.push_back(std::move(command));
    }

    void escape_sequence() {
        const std::size_t start = at_++;
        if (at_ >= bytes_.size()) return fail("escape sequence cut short", start);
        const char first = bytes_[at_];
        if (parameterized_character(first)) return parameterized(start);
        if (!two_character_command(first))
            return fail("ESC followed by byte " + std::to_string(static_cast<unsigned char>(first)), start);
        Command command;
        command.kind = Kind::two_character;
        command.parameter = first;
        command.offset = start;
        decoded_.commands.push_back(std::move(command));
        ++at_;
    }

    void parameterized(std::size_t start) {
        const char parameterized = bytes_[at_++];
        char group = 0;
        if (at_ < bytes_.size() && group_character(bytes_[at_])) group = bytes_[at_++];
        for (bool joined = false;; joined = true) {
            Command command;
            command.kind = Kind::parameterized;
            command.parameterized = parameterized;
            command.group = group;
            command.joined = joined;
            command.offset = joined ? at_ : start;
            if (!value_field(command.value)) return fail("malformed value field", start);
            if (at_ >= bytes_.size()) return fail("escape sequence cut short", start);
            const char parameter = bytes_[at_++];
            if (!joining_parameter(parameter) && !terminating_parameter(parameter))
                return fail("byte " + std::to_string(static_cast<unsigned char>(parameter)) +
                                " where a parameter character belongs",
                            start);
            command.parameter = parameter;
            if (transfers_data(parameterized, group, parameter)) {
                const auto count = byte_count(command.value);
                if (!count)
                    return fail("transfer count \"" + command.value + "\" is not a byte count", start);
                if (bytes_.size() - at_ < *count)
                    return fail("transfer of " + command.value + " bytes with " +
                                    std::to_string(bytes_.size() - at_) + " left",
                                start);
                command.data = std::string(bytes_.substr(at_, *count));
                at_ += *count;
            }
            decoded_.commands.push_back(std::move(command));
            if (terminating_parameter(parameter)) return;
        }
    }

    // An optional sign, digits, at most one point; empty is allowed (it means 0).
    bool value_field(std::string& value) {
        const std::size_t begin = at_;
        if (at_ < bytes_.size() && (bytes_[at_] == '+' || bytes_[at_] == '-')) ++at_;
        bool point = false;
        bool digits = false;
        for (; at_ < bytes_.size(); ++at_) {
            const char c = bytes_[at_];
            if (c >= '0' && c <= '9')
                digits = true;
            else if (c == '.' && !point)
                point = true;
            else
                break;
        }
        value = std::string(bytes_.substr(begin, at_ - begin));
        return digits || value.empty();
    }

    void fail(std::string message) { fail(std::move(message), at_); }
    void fail(std::string message, std::size_t offset) {
        decoded_.error = std::move(message) + " at byte " + std::to_string(offset);
        decoded_.error_offset = offset;
    }

    std::string_view bytes_;
    bool lenient_ = false;
    std::size_t at_ = 0;
    Decoded decoded_;
};

}  // namespace

std::string Command::spelling() const {
    switch (kind) {
        case Kind::control:
            return parameter == form_feed ? "FF"
                                          : "^" + std::to_string(static_cast<unsigned char>(parameter));
        case Kind::two_character: return std::string(1, parameter);
        case Kind::text: return "text";
        case Kind::parameterized: break;
    }
    std::string text;
    if (!joined) {
        text += parameterized;
        if (group != 0) text += group;
    }
    return text + value + parameter;
}

Decoded decode(std::string_view bytes, Mode mode) { return Reader(bytes, mode).run(); }

std::vector<std::string> sequences(const std::vector<Command>& commands) {
    std::vector<std::string> texts;
    for (const auto& command : commands) {
        if (command.joined && !texts.empty())
            texts.back() += command.spelling();
        else
            texts.push_back(command.spelling());
    }
    return texts;
}

}  // namespace printing
