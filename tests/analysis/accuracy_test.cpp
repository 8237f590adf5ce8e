// Every number of the analysis against mpmath at 50 digits: check_accuracy.py computes
// each exact value from the same double coefficients and allows a few units of the
// sums' condition number times the machine epsilon.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "analysis/number_text.h"
#include "analysis/report_files.h"
#include "tests/analysis/filters.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using analysis::testing::accuracy_filters;

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string line_of(const std::vector<double>& coefficients) {
    std::string line;
    for (const double c : coefficients) line += analysis::exact_text(c) + " ";
    return line + "\n";
}

TEST(Accuracy, EveryValueWithinItsConditioningOfTheExactOne) {
    if (std::string(DEBIAN_PYTHON).find("NOTFOUND") != std::string::npos)
        GTEST_SKIP() << "no /usr/bin/python3";
    const test_support::ScratchFolder folder("accuracy");
    for (const auto& [name, filter, compare_scipy] : accuracy_filters()) {
        const fs::path dir = folder.path() / name;
        fs::create_directories(dir);
        // 401 points: w = pi k / 400, the plot columns' frequencies.
        analysis::Options options;
        options.points = 401;
        options.samples = 48;
        const analysis::Report report = analysis::make_report(filter, options);
        write(dir / "coefficients.txt", line_of(filter.numerator) + line_of(filter.denominator));
        write(dir / "analysis.csv", analysis::analysis_csv(report));
        write(dir / "impulse.csv", analysis::impulse_csv(report));
        write(dir / "poles_zeros.csv", analysis::poles_zeros_csv(report));
        if (compare_scipy) write(dir / "compare_scipy", "");
    }
    const std::string command =
        std::string(DEBIAN_PYTHON) + " " + CHECK_ACCURACY_SCRIPT + " '" + folder.path().string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
