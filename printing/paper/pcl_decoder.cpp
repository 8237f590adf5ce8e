/*
 * Splits a PCL stream into commands in one forward pass. decode wraps its bytes as a one-piece
 * source and collects what decode_each hands out; decode_each runs a Reader, which looks at the
 * first byte of each command and passes control to the method for that kind. Bytes are read only
 * after more() has found one at hand, so a command may straddle two pieces. An error or a false
 * from the taker ends the pass, and commands handed out before that stay handed out.
 */
#include "printing/paper/pcl_decoder.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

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
// Takes 32 off, which maps the joining range 96 to 126 exactly onto the terminating range 64 to
// 94: 'h' (104) becomes 'H' (72).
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
    // The table holds terminating letters, but a joining one matches too: in ESC *b3w the three
    // bytes are data as well, and the sequence goes on after them.
    for (const auto& t : transfers)
        if (t.parameterized == parameterized && t.group == group && t.parameter == upper(parameter))
            return true;
    return false;
}

// Digits only: from_chars reads no sign into an unsigned type, and a point leaves characters over,
// so "+5", "-1" and "2.0" give nothing, as do an empty value and one too large for size_t.
std::optional<std::size_t> byte_count(std::string_view value) {
    std::size_t count = 0;
    const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), count);
    if (value.empty() || status != std::errc{} || end != value.data() + value.size()) return std::nullopt;
    return count;
}

// The whole stream as one piece.
class WholeSource : public Source {
public:
    explicit WholeSource(std::string_view bytes) : bytes_(bytes) {}
    // The second call returns an empty view, which the Reader takes as the end.
    std::string_view next() override { return std::exchange(bytes_, {}); }

private:
    std::string_view bytes_;
};

// Keeps references to the source and the taker, so both must outlive it. One object serves one
// run, as run() moves the result out.
class Reader {
public:
    Reader(Source& source, Mode mode, const std::function<bool(Command&&)>& take)
        : source_(source), lenient_(mode == Mode::lenient), take_(take) {}

    DecodeEnd run() {
        // more() comes last, so no further piece is fetched after an error or a stop.
        while (end_.ok() && !stopped_ && more()) {
            const char c = peek();
            // ESC is 27, inside the lenient control range below, so it has to be tested first.
            if (c == esc)
                escape_sequence();
            else if (c == form_feed || (lenient_ && in_range(c, 0, 31)))
                control(c);
            else if (lenient_)
                text();
            else
                fail("stray byte " + std::to_string(static_cast<unsigned char>(c)) + " outside a command");
        }
        // Where reading ended; after an error this can lie beyond error_offset, which mostly names
        // the start of the sequence.
        end_.size = offset();
        return std::move(end_);
    }

private:
    // True when a byte is at hand, fetching the next piece when this one is used up.
    bool more() {
        while (at_ == piece_.size()) {
            if (ended_) return false;
            // Moving the start on as at_ returns to 0 keeps offset() unchanged across the change
            // of piece. Views into the old piece end here, so commands hold copies.
            piece_start_ += piece_.size();
            piece_ = source_.next();
            at_ = 0;
            ended_ = piece_.empty();
        }
        return true;
    }
    char peek() const { return piece_[at_]; }
    char take_byte() { return piece_[at_++]; }
    std::size_t offset() const { return piece_start_ + at_; }

    // Appends up to `count` bytes of the stream to `out`, fewer only at its end.
    void copy(std::string& out, std::size_t count) {
        // The count comes from the stream, so nothing is reserved for it: a huge count over a
        // short stream costs only the bytes really there.
        while (count > 0 && more()) {
            const std::size_t here = std::min(count, piece_.size() - at_);
            out.append(piece_.substr(at_, here));
            at_ += here;
            count -= here;
        }
    }

    void emit(Command&& command) {
        // A stop is not an error: end_ stays ok.
        if (!take_(std::move(command))) stopped_ = true;
    }

    // One object for every control code: a run of millions of them (a device of zeros)
    // then costs no command set up and torn down each. Moved from, it keeps its kind and
    // its empty texts.
    void control(char c) {
        control_.parameter = c;
        control_.offset = offset();
        ++at_;
        emit(std::move(control_));
    }

    void text() {
        Command command;
        command.kind = Kind::text;
        command.offset = offset();
        // The run goes on over piece ends: "AB" followed by "C" and a line feed gives one text,
        // "ABC". It ends at a control code, ESC included, or with the stream.
        while (more()) {
            std::size_t end = at_;
            while (end < piece_.size() && !in_range(piece_[end], 0, 31)) ++end;
            command.data.append(piece_.substr(at_, end - at_));
            const bool whole = end < piece_.size();
            at_ = end;
            if (whole) break;
        }
        emit(std::move(command));
    }

    void escape_sequence() {
        // Kept because errors anywhere in the sequence are reported at its ESC.
        const std::size_t start = offset();
        ++at_;
        if (!more()) return fail("escape sequence cut short", start);
        const char first = peek();
        if (parameterized_character(first)) return parameterized(start);
        if (!two_character_command(first))
            return fail("ESC followed by byte " + std::to_string(static_cast<unsigned char>(first)), start);
        Command command;
        command.kind = Kind::two_character;
        command.parameter = first;
        command.offset = start;
        ++at_;
        emit(std::move(command));
    }

    void parameterized(std::size_t start) {
        const char parameterized = take_byte();
        char group = 0;
        if (more() && group_character(peek())) group = take_byte();
        // The prefix is read once and shared by each command of the sequence. With the ESC of ESC
        // &a690.0h500.0V at byte 0, the first round emits 690.0 with 'h', which joins; the second
        // emits 500.0 with 'V', joined and at offset 9, and returns.
        for (bool joined = false; !stopped_; joined = true) {
            Command command;
            command.kind = Kind::parameterized;
            command.parameterized = parameterized;
            command.group = group;
            command.joined = joined;
            command.offset = joined ? offset() : start;
            if (!value_field(command.value)) return fail("malformed value field", start);
            if (!more()) return fail("escape sequence cut short", start);
            const char parameter = take_byte();
            // Bytes 95 and 127 and up fall in neither range, and neither do those below 64, such
            // as a second point in the value.
            if (!joining_parameter(parameter) && !terminating_parameter(parameter))
                return fail("byte " + std::to_string(static_cast<unsigned char>(parameter)) +
                                " where a parameter character belongs",
                            start);
            command.parameter = parameter;
            if (transfers_data(parameterized, group, parameter)) {
                const auto count = byte_count(command.value);
                // An empty value means 0 elsewhere, but here it is an error.
                if (!count)
                    return fail("transfer count \"" + quoted_value(command.value) + "\" is not a byte count",
                                start);
                copy(command.data, *count);
                // A transfer cut short is not emitted: a count of 5 with 2 bytes left ends in an
                // error that gives both numbers.
                if (command.data.size() < *count)
                    return fail("transfer of " + quoted_value(command.value) + " bytes with " +
                                    std::to_string(command.data.size()) + " left",
                                start);
            }
            emit(std::move(command));
            if (terminating_parameter(parameter)) return;
        }
    }

    // An optional sign, digits, at most one point; empty is allowed (it means 0).
    bool value_field(std::string& value) {
        if (more() && (peek() == '+' || peek() == '-')) value += take_byte();
        bool point = false;
        bool digits = false;
        while (more()) {
            const char c = peek();
            if (c >= '0' && c <= '9')
                digits = true;
            else if (c == '.' && !point)
                point = true;
            else
                break;
            value += take_byte();
        }
        // Rejects a sign or point without a digit, as in "-" or "."; "5." and ".5" pass.
        return digits || value.empty();
    }

    void fail(std::string message) { fail(std::move(message), offset()); }
    void fail(std::string message, std::size_t offset) {
        // Only records the error; callers must return at once, and run() then ends its loop. The
        // text is never empty, which is what ok() relies on.
        end_.error = std::move(message) + " at byte " + std::to_string(offset);
        end_.error_offset = offset;
    }

    Source& source_;
    bool lenient_ = false;
    const std::function<bool(Command&&)>& take_;
    std::string_view piece_;
    std::size_t piece_start_ = 0;  // the stream offset of piece_'s first byte
    std::size_t at_ = 0;           // in piece_
    bool ended_ = false;
    bool stopped_ = false;
    DecodeEnd end_;
    Command control_;  // kind control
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
    // A joined command leaves out the prefix, so that appending it to the one before gives the
    // sequence as written, less the ESC and any binary data.
    std::string text;
    if (!joined) {
        text += parameterized;
        if (group != 0) text += group;
    }
    return text + value + parameter;
}

Decoded decode(std::string_view bytes, Mode mode) {
    Decoded decoded;
    WholeSource source(bytes);
    DecodeEnd end = decode_each(source, mode, [&](Command&& command) {
        decoded.commands.push_back(std::move(command));
        // Never stops early, so the commands end at the stream's end or just before the error, and
        // those already decoded are kept.
        return true;
    });
    decoded.error = std::move(end.error);
    decoded.error_offset = end.error_offset;
    return decoded;
}

DecodeEnd decode_each(Source& source, Mode mode, const std::function<bool(Command&&)>& take) {
    return Reader(source, mode, take).run();
}

std::string quoted_value(std::string_view value) {
    constexpr std::size_t longest = 24;
    if (value.size() <= longest) return std::string(value);
    // A value of 30 characters becomes its first 24, then "... (30 characters)".
    return std::string(value.substr(0, longest)) + "... (" + std::to_string(value.size()) + " characters)";
}

std::vector<std::string> sequences(const std::vector<Command>& commands) {
    std::vector<std::string> texts;
    for (const auto& command : commands) {
        // A joined command at the head of the list has nothing to be added to and starts a text of
        // its own.
        if (command.joined && !texts.empty())
            texts.back() += command.spelling();
        else
            texts.push_back(command.spelling());
    }
    return texts;
}

}  // namespace printing
