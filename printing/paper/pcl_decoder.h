#pragma once
// Reads a PCL byte stream into its commands. Strict by default, for tests that check
// what a job sent to the printer: a byte outside a command, a transfer count that does
// not match the data, or a sequence cut short is an error, never skipped. Lenient for
// the printout renderer: text and control codes between commands come through as
// commands of their own, for it to skip; what cannot be a command is still an error.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace printing {

enum class Kind {
    control,        // a control code outside any escape sequence (only FF is accepted)
    two_character,  // ESC and one character: ESC E
    parameterized,  // ESC, parameterized and group characters, value, parameter: ESC &a690.0H
    text,           // lenient only: a run of bytes 32 and above outside any command, in data
};

struct Command {
    Kind kind = Kind::control;
    char parameterized = 0;  // '!' to '/', parameterized commands only
    char group = 0;          // '`' to '~', or 0 when the command has none (ESC (8U)
    std::string value;       // the value field exactly as written: "690.0", "-1", ""
    char parameter = 0;      // as written: lower case joins the next command of the group;
                             // for the other kinds, the character or control byte itself
    bool joined = false;     // no ESC of its own: written in the sequence of the one before
    std::string data;        // the binary data that followed a transfer command (ESC *b79W)
    std::size_t offset = 0;  // of the command's first byte (its ESC, or a joined command's value)

    // The command as written in its sequence: "&a690.0h" or, joined, "500.0V"; "E"; "FF".
    std::string spelling() const;
};

struct Decoded {
    std::vector<Command> commands;
    std::string error;  // empty when every byte decoded
    std::size_t error_offset = 0;

    bool ok() const { return error.empty(); }
};

enum class Mode { strict, lenient };

Decoded decode(std::string_view bytes, Mode mode = Mode::strict);

// Where a stream comes from when it is not in memory: a file read a piece at a time.
class Source {
public:
    virtual ~Source() = default;
    // The next piece of the stream, empty at its end; valid until the next call.
    virtual std::string_view next() = 0;
};

struct DecodeEnd {
    std::string error;  // as Decoded's
    std::size_t error_offset = 0;
    std::size_t size = 0;  // bytes decoded: the stream's length unless it stopped early

    bool ok() const { return error.empty(); }
};

// The same commands as decode, each handed to `take` as soon as it is whole, so that
// only one command is held however long the stream; `take` returns false to stop.
DecodeEnd decode_each(Source& source, Mode mode, const std::function<bool(Command&&)>& take);

// A value field as messages quote it: a value of a million digits is still one line.
std::string quoted_value(std::string_view value);

// One text per escape sequence or control code, combined commands kept together:
// "E", "&l1H", "&a690.0h500.0V", "*b79W", "FF".
std::vector<std::string> sequences(const std::vector<Command>& commands);

}  // namespace printing
