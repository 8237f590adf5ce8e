/*
 * Parses a comma-separated file into rows of numbers. read drops the first line, cuts each later
 * one at its commas and hands five of the six cells to number_from; the second cell is left out.
 * Bad input marks the running test as failed without stopping it, so the caller still gets the
 * rows that could be made.
 */
#pragma once
// The reference responses in tests/data (k,v,mag,phase,Y_mag,Y_phase, one row per plot
// column), read without the locale's help.
#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

struct Row {
    int k = 0;
    double mag = 0.0;
    double phase = 0.0;
    int Y_mag = 0;
    int Y_phase = 0;
};

template <typename T>
T number_from(std::string_view text) {
    T value{};
    // The number must fill the whole text: "12x" gives 12 but fails the test, and "x" fails it and
    // leaves the 0 set above.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc{} && end == text.data() + text.size()) << "bad number: " << text;
    return value;
}

// Rows in file order; a test asserts the count before indexing.
inline std::vector<Row> read(const std::string& name) {
    std::ifstream file(std::string(FILTRESP_TEST_DATA) + "/" + name);
    EXPECT_TRUE(file.is_open()) << name;
    std::vector<Row> rows;
    std::string line;
    std::getline(file, line);
    while (std::getline(file, line)) {
        std::vector<std::string_view> cells;
        std::string_view rest(line);
        for (auto comma = rest.find(','); comma != std::string_view::npos; comma = rest.find(',')) {
            cells.push_back(rest.substr(0, comma));
            rest.remove_prefix(comma + 1);
        }
        // What follows the last comma is a cell too, so five commas make six cells.
        cells.push_back(rest);
        if (cells.size() != 6) {
            ADD_FAILURE() << name << ": " << line;
            continue;
        }
        rows.push_back({number_from<int>(cells[0]), number_from<double>(cells[2]),
                        number_from<double>(cells[3]), number_from<int>(cells[4]),
                        number_from<int>(cells[5])});
    }
    return rows;
}

}  // namespace reference
