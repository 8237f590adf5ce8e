// --plots runs whatever gnuplot PATH names, and only that: one that never ends is stopped
// at the limit, its words reach the error line escaped and cut, however long or strange
// they are, and a relative entry of PATH names the program where the run started, not
// one in the output folder, where gnuplot starts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "frontends/script/analysis_output.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

struct StandIn {
    const char* name;
    const char* script;  // the stand-in gnuplot's body
    const char* failure_starts;
    std::size_t longest_failure;
};

TEST(GnuplotRun, AGnuplotThatHangsIsStoppedAndItsWordsAreEscapedAndCut) {
    const StandIn cases[] = {
        {"hangs", "exec sleep 1000\n", "gnuplot plots.gp did not end within 1 s and was stopped (see ", 400},
        {"answers back", "printf '\\033]0;owned\\007\\033[2Jgone\\n' >&2\nexit 1\n",
         "gnuplot plots.gp failed: \\x1b]0;owned\\x07\\x1b[2Jgone (see ", 400},
        {"floods", "head -c 1000000 /dev/zero | tr '\\0' x\nexit 1\n", "gnuplot plots.gp failed: xxxx", 600},
    };
    for (const StandIn& c : cases) {
        SCOPED_TRACE(c.name);
        const test_support::ScratchFolder scratch("gnuplot");
        const fs::path gnuplot = scratch.path() / "gnuplot";
        std::ofstream(gnuplot) << "#!/bin/sh\n" << c.script;
        ::chmod(gnuplot.c_str(), 0755);
        frontends::script::AnalysisRequest request;
        request.plots = true;
        request.quiet = true;
        request.gnuplot_limit_ms = 1000;  // the stand-ins that end do so at once
        const analysis::Filter filter{{1, 1}, {1}};
        const auto start = std::chrono::steady_clock::now();
        const frontends::script::AnalysisWritten written =
            frontends::script::write_analysis(scratch.path(), filter, request, gnuplot);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_TRUE(written.failure.starts_with(c.failure_starts)) << written.failure.substr(0, 300);
        EXPECT_LE(written.failure.size(), c.longest_failure);
        for (const char byte : written.failure) EXPECT_TRUE(byte >= 32 && byte < 127) << int(byte);
        EXPECT_TRUE(fs::exists(scratch.path() / "summary.txt"));
    }
}

TEST(GnuplotRun, ARelativePathEntryNamesTheProgramWhereTheRunStarted) {
    const test_support::ScratchFolder scratch("gnuplot");
    const fs::path out = scratch.path() / "out";
    for (const fs::path& folder : {scratch.path() / "tools", out / "tools"}) {
        fs::create_directories(folder);
        std::ofstream(folder / "gnuplot") << "#!/bin/sh\necho ran > '" << (folder / "ran").string() << "'\n";
        ::chmod((folder / "gnuplot").c_str(), 0755);
    }
    const std::string relative = fs::relative(scratch.path() / "tools", fs::current_path()).string();
    ASSERT_FALSE(relative.starts_with("/")) << relative;
    const std::optional<fs::path> gnuplot =
        frontends::script::find_gnuplot({{"PATH", relative + ":/nowhere"}});
    ASSERT_TRUE(gnuplot);
    frontends::script::AnalysisRequest request;
    request.plots = true;
    request.quiet = true;
    const frontends::script::AnalysisWritten written =
        frontends::script::write_analysis(out, analysis::Filter{{1, 1}, {1}}, request, gnuplot);
    EXPECT_EQ(written.failure, "");
    EXPECT_TRUE(fs::exists(scratch.path() / "tools" / "ran"));
    EXPECT_FALSE(fs::exists(out / "tools" / "ran")) << "the gnuplot planted in the output folder ran";
}

}  // namespace
