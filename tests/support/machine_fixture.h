#pragma once
// A fresh virtual PC per test with the recording test front end, its printer writing
// into a scratch folder, and screen rows as strings so that a wrong cell or attribute
// reads plainly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_frontend.h"

namespace test_support {

class MachineTest : public ::testing::Test {
protected:
    MachineTest();

    std::filesystem::path printer_path() const { return scratch_.path() / "prn.pcl"; }
    std::string printed() const { return read_file(printer_path()); }
    std::string keep_path() const { return (scratch_.path() / "prn-undelivered.pcl").string(); }
    std::string kept() const { return read_file(keep_path()); }

    // Columns from..to of a screen row: printable ASCII as itself, other codes as <hh>.
    std::string text(int row, int from = 1, int to = vpc::text_columns);
    // The attributes of the same cells, two hex digits each, separated by spaces.
    std::string attrs(int row, int from = 1, int to = vpc::text_columns);
    // Covers the whole screen with ch in attr, so a write in the wrong place shows.
    void cover_screen(char ch, std::uint8_t attr);
    const vpc::TextScreen& screen() { return machine_.console().screen(); }
    const vpc::Cell& cell(int column, int row) { return screen().at(column, row); }

    ScratchFolder scratch_{"machine"};
    TestFrontend frontend_;
    vpc::Machine machine_;
    vpc::MachineScope scope_{machine_};
};

}  // namespace test_support
