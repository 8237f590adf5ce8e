// The script front end's dump folder as the place its files go: a link planted at a
// dump's name or at speaker.log is replaced, never written through.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/run_program.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(DumpFiles, LinksPlantedAtTheDumpNamesAreReplacedNeverWrittenThrough) {
    const test_support::ScratchFolder folder("dump-links");
    const fs::path dumps = folder.path() / "dumps";
    fs::create_directories(dumps);
    fs::create_directories(folder.path() / "elsewhere");
    const char* const names[] = {"0001.txt", "0002.txt", "0005.png", "final.txt", "speaker.log"};
    for (const char* name : names) {
        const fs::path target = folder.path() / "elsewhere" / name;
        std::ofstream(target) << "precious";
        ::chmod(target.c_str(), 0600);
        fs::create_symlink(target, dumps / name);
    }
    test_support::RunOptions options;
    options.script_keys = false;
    options.arguments = {"--keys", "1 Tab 1 F10 Enter Enter", "--dump-dir", dumps.string()};
    const test_support::ProgramRun r = test_support::run_program(options);
    EXPECT_EQ(r.exit_status, 0) << r.summary();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(test_support::read_file(folder.path() / "elsewhere" / name), "precious");
        EXPECT_FALSE(fs::is_symlink(dumps / name));
        EXPECT_TRUE(fs::is_regular_file(dumps / name));
    }
}

}  // namespace
