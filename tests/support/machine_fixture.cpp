/*
 * Sets up the machine that each test starts with and turns its screen into strings. Text and
 * attributes are read cell by cell from the console's screen, while cover_screen writes through
 * the program's own puttext call.
 */
#include "tests/support/machine_fixture.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/console.h"

namespace test_support {

namespace {

vpc::Settings settings_printing_to(const std::filesystem::path& path) {
    vpc::Settings settings;
    settings.printer.target = path.string();
    settings.printer.keep_path = (path.parent_path() / "prn-undelivered.pcl").string();
    return settings;
}

}  // namespace

// Relies on scratch_ and frontend_ being declared before machine_, so both exist when the machine
// is built from them.
MachineTest::MachineTest() : machine_(frontend_, settings_printing_to(scratch_.path() / "prn.pcl")) {}

std::string MachineTest::text(int row, int from, int to) {
    std::string out;
    for (int column = from; column <= to; ++column) {
        const std::uint8_t ch = screen().at(column, row).ch;
        if (ch >= 32 && ch < 127) {
            out += static_cast<char>(ch);
        } else {
            // Room for the longest code: <1b> is four characters and the closing 0.
            char code[8];
            std::snprintf(code, sizeof code, "<%02x>", ch);
            out += code;
        }
    }
    return out;
}

std::string MachineTest::attrs(int row, int from, int to) {
    std::string out;
    for (int column = from; column <= to; ++column) {
        char code[4];
        std::snprintf(code, sizeof code, "%02x", screen().at(column, row).attr);
        if (!out.empty()) out += ' ';
        out += code;
    }
    return out;
}

void MachineTest::cover_screen(char ch, std::uint8_t attr) {
    // puttext takes two bytes a cell, the character and then its attribute, row by row.
    std::vector<std::uint8_t> cells;
    for (int i = 0; i < vpc::text_columns * vpc::text_rows; ++i) {
        cells.push_back(static_cast<std::uint8_t>(ch));
        cells.push_back(attr);
    }
    ASSERT_EQ(puttext(1, 1, vpc::text_columns, vpc::text_rows, cells.data()), 1);
}

}  // namespace test_support
