// A skip reads as green in ctest's summary, so where every tool must be there (CI=true,
// make test's FILTRESP_NO_SKIPS=1) it must fail instead: exit status 1 and none of the
// "[  SKIPPED ]" lines ctest takes for a skip whatever the status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/processes.h"

namespace {

test_support::CommandResult run_with(const std::vector<std::string>& environment,
                                     const std::vector<std::string>& command) {
    std::vector<std::string> argv = {"env", "-i", "PATH=/usr/bin:/bin"};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.insert(argv.end(), command.begin(), command.end());
    return test_support::run(argv);
}

TEST(Skips, FailWhereEveryToolMustBeThereSaveTheAllowedOnes) {
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        const char* test;
        int status;
        bool skipped;  // a line ctest counts as a skip is printed
    };
    const Case cases[] = {
        {"a missing tool on a developer's machine", {}, "Skipping.ForWantOfATool", 0, true},
        {"a missing tool under CI=true", {"CI=true"}, "Skipping.ForWantOfATool", 1, false},
        {"a missing tool in make test", {"FILTRESP_NO_SKIPS=1"}, "Skipping.ForWantOfATool", 1, false},
        {"CI=false is no CI", {"CI=false"}, "Skipping.ForWantOfATool", 0, true},
        {"an allowed skip under CI=true", {"CI=true"}, "Skipping.OneThatIsAllowed", 0, true},
        {"a test that runs, under CI=true", {"CI=true"}, "Skipping.NotAtAll", 0, false},
        // the allowed skip still shows as one, the other fails the program
        {"a run of all three under CI=true", {"CI=true"}, "Skipping.*", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result =
            run_with(c.environment, {SKIPPING_PROGRAM, std::string("--gtest_filter=") + c.test});
        EXPECT_EQ(result.status, c.status) << result.output;
        EXPECT_EQ(result.output.find("[  SKIPPED ]") != std::string::npos, c.skipped) << result.output;
        if (c.status == 1) {
            EXPECT_NE(result.output.find("[  FAILED  ] Skipping.ForWantOfATool"), std::string::npos)
                << result.output;
            EXPECT_EQ(result.output.find("[  SKIPPED ] Skipping.ForWantOfATool"), std::string::npos)
                << result.output;
        }
    }
}

// The stand-in registered for the browser test when node or chromium is missing.
TEST(Skips, TheStandInForAMissingToolFailsWhereEveryToolMustBeThere) {
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        int status;
    };
    const Case cases[] = {
        {"a developer's machine: skipped (77)", {}, 77},
        {"CI=true", {"CI=true"}, 1},
        {"make test", {"FILTRESP_NO_SKIPS=1"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_with(c.environment, {"sh", CANNOT_RUN_SCRIPT, "node is missing"});
        EXPECT_EQ(result.status, c.status) << result.output;
        EXPECT_EQ(result.output.rfind("node is missing\n", 0), 0u) << result.output;
    }
}

}  // namespace
