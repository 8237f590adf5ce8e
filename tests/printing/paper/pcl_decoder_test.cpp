#include "printing/paper/pcl_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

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

}  // namespace
