#pragma once
// Reads a PCL byte stream into its commands. Strict by default, for tests that check
// what a job sent to the printer: a byte outside a command, a transfer count that does
// not match the data, or a sequence cut short is an error, never skipped. Lenient for
// the printout renderer: text and control codes between commands come through as
// commands of their own, for it to skip; what cannot be a command is still an error.
#include <cstddef>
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

// One text per escape sequence or control code, combined commands kept together:
// "E", "&l1H", "&a690.0h500.0V", "*b79W", "FF".
std::vector<std::string> sequences(const std::vector<Command>& commands);

}  // namespace printing
