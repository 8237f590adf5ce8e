// Every test program's main. A test skipped for want of a tool reads as green in ctest's
// summary, so where every tool must be there (skips.h: CI=true, and make test, whose make
// deps installed the package list) a skip fails instead, unless it is one of the few
// below that no package can mend. ctest takes googletest's "[  SKIPPED ]" line for a skip
// whatever the exit status, so a forbidden skip is reported without that line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/skips.h"

namespace {

struct AllowedSkip {
    std::string_view message;  // the skip's message, as the test gives it
    std::string_view why;      // why no package can make it run
};

// The only skips allowed where every tool must be there.
constexpr AllowedSkip allowed_skips[] = {
    {"the write system call's number is x86-64's",
     "the test filters one system call by its number, which differs on other processors"},
    {"only root can make a device node to refuse",
     "mknod of a character device needs root (CAP_MKNOD), which no package gives"},
};

std::string skip_message(const ::testing::TestResult& result) {
    for (int i = 0; i < result.total_part_count(); ++i) {
        const ::testing::TestPartResult& part = result.GetTestPartResult(i);
        if (part.skipped()) return part.message();
    }
    return "";
}

bool forbidden_skip(const ::testing::TestInfo& test) {
    if (!test.result()->Skipped()) return false;
    const std::string message = skip_message(*test.result());
    for (const AllowedSkip& skip : allowed_skips)
        if (message == skip.message) return false;
    return true;
}

// googletest's own printer, except that a forbidden skip is shown as a failure.
class NoSkipsPrinter : public ::testing::EmptyTestEventListener {
public:
    explicit NoSkipsPrinter(::testing::TestEventListener* printer) : printer_(printer) {}

    void OnTestProgramStart(const ::testing::UnitTest& unit) override { printer_->OnTestProgramStart(unit); }
    void OnTestIterationStart(const ::testing::UnitTest& unit, int iteration) override {
        printer_->OnTestIterationStart(unit, iteration);
    }
    void OnEnvironmentsSetUpStart(const ::testing::UnitTest& unit) override {
        printer_->OnEnvironmentsSetUpStart(unit);
    }
    void OnEnvironmentsSetUpEnd(const ::testing::UnitTest& unit) override {
        printer_->OnEnvironmentsSetUpEnd(unit);
    }
    void OnTestSuiteStart(const ::testing::TestSuite& suite) override { printer_->OnTestSuiteStart(suite); }
#ifndef GTEST_REMOVE_LEGACY_TEST_CASEAPI_
    // googletest's printer still prints a suite's lines in the older events.
    void OnTestCaseStart(const ::testing::TestCase& suite) override { printer_->OnTestCaseStart(suite); }
    void OnTestCaseEnd(const ::testing::TestCase& suite) override { printer_->OnTestCaseEnd(suite); }
#endif
    void OnTestStart(const ::testing::TestInfo& test) override { printer_->OnTestStart(test); }
    void OnTestDisabled(const ::testing::TestInfo& test) override { printer_->OnTestDisabled(test); }
    void OnTestPartResult(const ::testing::TestPartResult& part) override {
        printer_->OnTestPartResult(part);
    }
    void OnTestEnd(const ::testing::TestInfo& test) override {
        if (!forbidden_skip(test)) {
            printer_->OnTestEnd(test);
            return;
        }
        const std::string name = std::string(test.test_suite_name()) + "." + test.name();
        forbidden_.push_back(name);
        std::printf("[  FAILED  ] %s: skipped where every tool must be there (CI=true or make test)\n",
                    name.c_str());
        std::fflush(stdout);
    }
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override { printer_->OnTestSuiteEnd(suite); }
    void OnEnvironmentsTearDownStart(const ::testing::UnitTest& unit) override {
        printer_->OnEnvironmentsTearDownStart(unit);
    }
    void OnEnvironmentsTearDownEnd(const ::testing::UnitTest& unit) override {
        printer_->OnEnvironmentsTearDownEnd(unit);
    }
    // googletest's summary would list the skips as skipped.
    void OnTestIterationEnd(const ::testing::UnitTest& unit, int iteration) override {
        if (forbidden_.empty()) {
            printer_->OnTestIterationEnd(unit, iteration);
            return;
        }
        std::printf("[==========] %d tests ran.\n", unit.test_to_run_count());
        std::printf("[  FAILED  ] %zu tests skipped where every tool must be there, listed below:\n",
                    forbidden_.size());
        for (const std::string& name : forbidden_) std::printf("[  FAILED  ] %s\n", name.c_str());
        std::fflush(stdout);
    }
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override { printer_->OnTestProgramEnd(unit); }

    bool any_forbidden() const { return !forbidden_.empty(); }

private:
    std::unique_ptr<::testing::TestEventListener> printer_;
    std::vector<std::string> forbidden_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!test_support::skips_fail(std::getenv("CI"), std::getenv("FILTRESP_NO_SKIPS")))
        return RUN_ALL_TESTS();
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    if (listeners.default_result_printer() == nullptr) return RUN_ALL_TESTS();
    auto* printer = new NoSkipsPrinter(listeners.Release(listeners.default_result_printer()));
    listeners.Append(printer);  // the listeners own it from here on
    const int status = RUN_ALL_TESTS();
    return printer->any_forbidden() ? 1 : status;
}
