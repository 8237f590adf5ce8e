/*
 * Checks how a PCL byte stream is split into commands: their spelling, their raster data, and the
 * offset reported when the stream is malformed. The first tests decode whole strings and compare
 * against tables. The last one feeds streams in small pieces through decode_each and takes the
 * result of decode on the whole string as its reference, so it shows that the two agree, not that
 * either is right.
 */
#include "printing/paper/pcl_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;

// A spelling leaves out the escape byte and any raster data, so tests that care about the data
// must look at it separately.
std::vector<std::string> spellings(const printing::Decoded& decoded) {
    std::vector<std::string> texts;
    for (const auto& command : decoded.commands) texts.push_back(command.spelling());
    return texts;
}

TEST(PclDecoder, SplitsSequencesIntoCommandsWithTheirValueTexts) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> commands;
    };
    // A lower-case final letter keeps the sequence open and a capital closes it, so only the first
    // of several joined commands carries the prefix. Escapes are written in octal because \033
    // stops after three digits; in "\x1bE" the E would be read as another hex digit.
    const Case cases[] = {
        {"two-character reset", "\033E", {"E"}},
        {"form feed between commands", "\033E\f\033E", {"E", "FF", "E"}},
        {"combined position keeps both value texts", "\033&a690.0h500.0V", {"&a690.0h", "500.0V"}},
        {"value text kept as written, not as a number", "\033&a0690.00h-.5V", {"&a0690.00h", "-.5V"}},
        {"empty value", "\033*rB", {"*rB"}},
        {"no group character", "\033(8U", {"(8U"}},
        {"three joined commands", "\033&l0o1h2A", {"&l0o", "1h", "2A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = printing::decode(c.bytes);
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        EXPECT_EQ(spellings(decoded), c.commands);
    }
}

// The joined command still knows its group, 'a', though its own spelling is just "500.0V".
// sequences() puts joined commands back together, which gives two texts for the three commands.
TEST(PclDecoder, CombinedCommandsShareOneSequence) {
    const auto decoded = printing::decode("\033&a690.0h500.0V\033*r1A");
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    ASSERT_EQ(decoded.commands.size(), 3u);
    EXPECT_FALSE(decoded.commands[0].joined);
    EXPECT_TRUE(decoded.commands[1].joined);
    EXPECT_EQ(decoded.commands[1].group, 'a');
    EXPECT_EQ(printing::sequences(decoded.commands), (std::vector<std::string>{"&a690.0h500.0V", "*r1A"}));
}

TEST(PclDecoder, TransferCarriesExactlyItsCountOfBytesWhateverTheirValue) {
    // Every byte a raster row can hold that looks like something else: ESC, FF, LF, CR,
    // end of file, 0, and a whole command's worth of text.
    const std::string data = "\033\f\n\r\x1a"s + '\0' + "\033E";
    // The data is 8 bytes long and contains an ESC E. Exactly two commands must come out: a
    // decoder that looked inside the data would find a reset, and one that lost count would miss
    // the ESC *rB that follows.
    const auto decoded = printing::decode("\033*b" + std::to_string(data.size()) + "W" + data + "\033*rB");
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    ASSERT_EQ(decoded.commands.size(), 2u);
    EXPECT_EQ(decoded.commands[0].data, data);
    EXPECT_EQ(decoded.commands[1].spelling(), "*rB");
}

TEST(PclDecoder, MalformedInputIsAnError) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t offset;
    };
    // The offset is that of the escape byte opening the faulty sequence, wherever in it the fault
    // shows. For a byte outside any sequence it is the byte itself: ESC *rB takes bytes 0 to 3, so
    // the line feed after it is at 4.
    const Case cases[] = {
        {"stray text before a command", "x\033E", 0},
        {"line feed between rows", "\033*rB\n\033*rB", 4},
        {"byte 0 outside raster data", "\033E"s + '\0', 2},
        {"escape at the end", "\033E\033", 2},
        {"sequence without its parameter", "\033&a690.0", 0},
        {"sign alone as value", "\033&a-H", 0},
        {"two points in a value", "\033&a1.2.3H", 0},
        {"count larger than the data", "\033*b4Wabc", 0},
        // Three bytes announced, four sent: the fourth is outside any command.
        {"count smaller than the data", "\033*b3Wabcd\033*rB", 8},
        {"count with a decimal point", "\033*b3.0Wabc", 0},
        {"ESC followed by a control code", "\033\r", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = printing::decode(c.bytes);
        EXPECT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error_offset, c.offset) << decoded.error;
    }
}

// A file read a few bytes at a time: every command, data, offset and error as in one piece.
TEST(PclDecoder, AStreamInPiecesDecodesAsInOne) {
    // Hands out the text at most size bytes at a time. An empty view is its only sign of the end,
    // so size must be at least 1. It holds a view, so the text must outlive it.
    class Pieces : public printing::Source {
    public:
        Pieces(std::string_view bytes, std::size_t size) : bytes_(bytes), size_(size) {}
        std::string_view next() override {
            // The piece stays valid after remove_prefix, which moves the start of the view and
            // leaves the bytes alone.
            const std::string_view piece = bytes_.substr(0, std::min(size_, bytes_.size()));
            bytes_.remove_prefix(piece.size());
            return piece;
        }

    private:
        std::string_view bytes_;
        std::size_t size_;
    };
    // What must not depend on how the stream was cut, gathered in one value so that a single
    // comparison covers it.
    struct Seen {
        std::vector<std::string> spellings;
        std::vector<std::string> data;
        std::vector<std::size_t> offsets;
        std::string error;
        std::size_t error_offset = 0;
        bool operator==(const Seen&) const = default;
    };
    const auto seen = [](const std::vector<printing::Command>& commands, std::string error,
                         std::size_t offset) {
        Seen s{{}, {}, {}, std::move(error), offset};
        for (const auto& command : commands) {
            s.spellings.push_back(command.spelling());
            s.data.push_back(command.data);
            s.offsets.push_back(command.offset);
        }
        return s;
    };
    // Good and broken streams together: a transfer with an escape in its data, an empty transfer,
    // plain text around commands, a transfer cut short, a sign without digits, a lone escape at
    // the end, and a count far too large for any integer type.
    const std::string streams[] = {
        "\033E\033&a690.0h500.0V\033*r1A\033*b4Wab\033c\033*rB\f",
        "\033&l0o1h2A\033(8U\033*b0W\033*b3W\f\n\r",
        "@PJL ENTER LANGUAGE\r\n\033%-12345X text between \x01 codes\033E",
        "\033*b4Wabc",
        "\033&a-H",
        "\033E\033",
        "\033*b" + std::string(300, '9') + "W",
    };
    for (const auto mode : {printing::Mode::strict, printing::Mode::lenient}) {
        for (const std::string& stream : streams) {
            const printing::Decoded whole = printing::decode(stream, mode);
            const Seen expected = seen(whole.commands, whole.error, whole.error_offset);
            // Pieces of one byte put a boundary between every two bytes; the other sizes let
            // several bytes arrive together. With two modes and seven streams this makes 56
            // comparisons.
            for (const std::size_t size : {1u, 2u, 3u, 7u}) {
                SCOPED_TRACE(stream + " in pieces of " + std::to_string(size));
                Pieces pieces(stream, size);
                std::vector<printing::Command> commands;
                const printing::DecodeEnd end =
                    printing::decode_each(pieces, mode, [&](printing::Command&& command) {
                        commands.push_back(std::move(command));
                        return true;
                    });
                // Commands delivered before an error are compared as well, so a broken stream must
                // fail at the same point in pieces as in one.
                EXPECT_EQ(seen(commands, end.error, end.error_offset), expected);
                if (end.ok()) {
                    EXPECT_EQ(end.size, stream.size());
                }
            }
        }
    }
}

}  // namespace
