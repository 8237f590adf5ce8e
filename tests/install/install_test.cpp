// cmake --install into a DESTDIR, as `make install DESTDIR=...` and the Debian package
// do it: every file where it belongs, and the installed programs working from anywhere,
// finding their driver file in the installation.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace {

// Binary mode keeps the bytes as they are stored, so the result can be compared exactly with a
// program's output. A file that cannot be opened gives an empty string, not an error.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace fs = std::filesystem;

struct Command {
    // -1 stays when the command could not be started or its shell did not exit normally, so it
    // never equals a real exit status, which runs from 0 to 255.
    int status = -1;
    std::string output;  // standard output and standard error together
};

// Through the shell, for cd and redirections; every path is the test's own.
Command shell(const std::string& command) {
    Command result;
    // The redirection binds to the last command of the string: in batch() it covers the program,
    // not the cd before it.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    // Reading on until fread returns 0 drains the pipe before pclose waits, so a command with more
    // output than the pipe holds cannot block.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // pclose returns a wait status, not the exit status itself: an exit with 2 has to be unpacked
    // to give 2.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Single quotes keep blanks and $ in a path from the shell. The path itself must hold no single
// quote, which would end the quoting early.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// GoogleTest builds a new fixture for each test, so each one gets its own installation and may
// delete or overwrite installed files without disturbing the others.
class Install : public ::testing::Test {
protected:
    void SetUp() override {
        // DESTDIR goes in front of the prefix, so /usr becomes usr inside the stage, and the
        // system's own /usr stays out of it.
        const Command install = shell("DESTDIR=" + quoted(stage_.path()) + " " + CMAKE_COMMAND +
                                      " --install " + quoted(FILTRESP_BUILD_DIR) + " --prefix /usr");
        // A fatal failure in SetUp keeps the test body from running against a half-made
        // installation.
        ASSERT_EQ(install.status, 0) << install.output;
        // The working folder lies beside usr, not in it, and starts with nothing but the
        // coefficients file. Whatever else a run needs must come from the installation.
        fs::create_directory(elsewhere());
        std::ofstream(elsewhere() / "comb.txt") << "1 1\n1\n";
    }
    fs::path usr() const { return stage_.path() / "usr"; }
    fs::path elsewhere() const { return stage_.path() / "elsewhere"; }
    // A batch run of the installed filtresp-script from a folder with no driver file.
    Command batch() const {
        // Its --again state goes into the stage, never into the home of whoever runs the tests.
        return shell("cd " + quoted(elsewhere()) + " && XDG_STATE_HOME=" + quoted(stage_.path() / "state") +
                     " " + quoted(usr() / "bin" / "filtresp-script") + " --coefficients comb.txt --out out");
    }

    test_support::ScratchFolder stage_{"install"};
};

TEST_F(Install, EveryFileWhereItBelongs) {
    for (const char* file :
         {"bin/filtresp", "bin/filtresp-script", "bin/filtresp-printout", "share/filtresp/EGAVGA.BGI",
          "share/man/man1/filtresp-printout.1.gz", "share/man/man1/filtresp.1.gz",
          "share/man/man1/filtresp-script.1.gz", "share/doc/filtresp/copyright", "share/doc/filtresp/LICENSE",
          "share/doc/filtresp/README.md", "share/doc/filtresp/examples/comb.txt"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(fs::is_regular_file(usr() / file));
    }
    // The mask leaves a single bit to compare, so the other permission bits may be anything.
    EXPECT_EQ(fs::status(usr() / "bin" / "filtresp").permissions() & fs::perms::others_exec,
              fs::perms::others_exec);
    // A window front end brings its man page, desktop entry and icon along.
    if (fs::exists(usr() / "bin" / "filtresp-window")) {
        for (const char* file : {"share/man/man1/filtresp-window.1.gz", "share/applications/filtresp.desktop",
                                 "share/icons/hicolor/256x256/apps/filtresp.png"})
            EXPECT_TRUE(fs::is_regular_file(usr() / file)) << file;
    }
    // grep -c prints the number of matching lines, so the expected output is that number and a
    // newline.
    const Command copyright =
        shell("grep -c 'License: MIT' " + quoted(usr() / "share/doc/filtresp/copyright"));
    EXPECT_EQ(copyright.output, "2\n");
}

// The README and its pages are read where the package puts them: every link between
// them, and every picture, must be there too.
TEST_F(Install, TheDocumentsLinksAndPicturesAreInstalled) {
    const fs::path doc = usr() / "share/doc/filtresp";
    std::vector<fs::path> pages = {doc / "README.md"};
    // The iterator does not descend into subfolders: the pages checked are the README and the .md
    // files directly in docs.
    for (const auto& entry : fs::directory_iterator(doc / "docs"))
        if (entry.path().extension() == ".md") pages.push_back(entry.path());
    // Without a lower bound the loop below would pass on an installation that lacks most of its
    // pages.
    ASSERT_GE(pages.size(), 7u);
    EXPECT_FALSE(fs::exists(doc / "docs" / "man"));
    for (const fs::path& page : pages) {
        std::ifstream in(page);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Links and pictures both have "](" before their target. With "[a](docs/x.md#top)" the
        // target is first "docs/x.md#top" and then, cut at the #, "docs/x.md".
        for (std::size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 2)) {
            const std::size_t end = text.find(')', at);
            ASSERT_NE(end, std::string::npos);
            std::string target = text.substr(at + 2, end - at - 2);
            // Without a # find returns npos, and substr then keeps the whole target.
            target = target.substr(0, target.find('#'));
            // A link within the same page is empty once its # part is cut, and one with "://"
            // points to no file of the installation.
            if (target.empty() || target.find("://") != std::string::npos) continue;
            SCOPED_TRACE(page.filename().string() + " links to " + target);
            // Relative links start from the folder of the page that holds them, so the same target
            // means different files in the README and in docs.
            EXPECT_TRUE(fs::exists(page.parent_path() / target));
        }
    }
}

TEST_F(Install, RunsFromAnyFolderWithTheInstalledDriverFile) {
    const Command run = batch();
    ASSERT_EQ(run.status, 0) << run.output;
    // The analysis summary and where the files went, nothing else: no complaint, no warning.
    EXPECT_TRUE(run.output.starts_with("DC gain: ")) << run.output;
    // The number of files is taken from the folder itself, so the count the program reports is
    // checked against what is really there.
    const auto written = std::distance(fs::directory_iterator(elsewhere() / "out"), fs::directory_iterator());
    // The comparison is exact: first the text of summary.txt, then one line with the count and the
    // full path, although --out was given as a relative name.
    EXPECT_EQ(run.output, read_text(elsewhere() / "out" / "summary.txt") +
                              "filtresp-script: " + std::to_string(written) + " files written in " +
                              (elsewhere() / "out").string() + "\n");
    for (const char* file :
         {"magnitude.png", "phase.png", "printout-magnitude.pcl", "printout-phase.pcl", "response.csv",
          "summary.txt", "analysis.csv", "poles_zeros.csv", "impulse.csv", "plots.gp"})
        EXPECT_TRUE(fs::is_regular_file(elsewhere() / "out" / file)) << file;
    // The driver file must be read where it is installed, not copied into the working folder.
    EXPECT_FALSE(fs::exists(elsewhere() / "EGAVGA.BGI"));
}

TEST_F(Install, WithoutItsDriverFileTheGraphicsStartFails) {
    const fs::path driver = usr() / "share" / "filtresp" / "EGAVGA.BGI";
    // With the installed file gone the run must fail and not fall back on a copy somewhere else.
    fs::remove(driver);
    const Command missing = batch();
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.output, "filtresp-script: Graphics error: Device driver file not found (EGAVGA.BGI)\n");
    // The stream creates the removed file again with the wrong content, so the second run gets
    // past the search and fails on the check of the file.
    std::ofstream(driver) << "not a driver file\n";
    const Command broken = batch();
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.output, "filtresp-script: Graphics error: Invalid device driver file (EGAVGA.BGI)\n");
}

TEST_F(Install, EveryExecutableAnswersHelpAndVersionAndRefusesTheUnknown) {
    for (const char* program : {"filtresp", "filtresp-script", "filtresp-window", "filtresp-printout"}) {
        const fs::path path = usr() / "bin" / program;
        // A program that is not installed is passed over here; EveryFileWhereItBelongs is the test
        // that insists on the three that must exist.
        if (!fs::exists(path)) continue;
        SCOPED_TRACE(program);
        // Standard input is no terminal here: the answers must not need one.
        const Command version = shell(quoted(path) + " --version < /dev/null");
        EXPECT_EQ(version.status, 0);
        EXPECT_TRUE(version.output.starts_with(std::string(program) + " 1.")) << version.output;
        EXPECT_NE(version.output.find("(commit "), std::string::npos);
        const Command help = shell(quoted(path) + " --help < /dev/null");
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.output.starts_with(std::string("usage: ") + program)) << help.output;
        for (std::size_t at = 0, next; at < help.output.size(); at = next + 1) {
            next = help.output.find('\n', at);
            EXPECT_LE(next - at, 80u) << "wider than a terminal: " << help.output.substr(at, next - at);
        }
        // A wrong argument ends with status 2, apart from the 1 of a graphics start that fails, so
        // a calling script can tell them apart.
        const Command unknown = shell(quoted(path) + " --frobnicate < /dev/null");
        EXPECT_EQ(unknown.status, 2);
        EXPECT_EQ(unknown.output, std::string(program) + ": unknown argument '--frobnicate' (" + program +
                                      " --help lists the options)\n");
    }
}

TEST_F(Install, TheManPagesRead) {
    for (const char* page : {"filtresp", "filtresp-script", "filtresp-window"}) {
        if (!fs::exists(usr() / "bin" / page)) continue;
        SCOPED_TRACE(page);
        // MANWIDTH fixes the line width, so the text does not depend on the terminal, and -l reads
        // the given file instead of searching the manual path.
        const Command man =
            shell("MANWIDTH=80 man -l " + quoted(usr() / "share/man/man1" / (std::string(page) + ".1.gz")));
        ASSERT_EQ(man.status, 0) << man.output;
        for (const char* part : {"NAME", "SYNOPSIS", "--coefficients", "--again", "EGAVGA.BGI", "MIT"})
            EXPECT_NE(man.output.find(part), std::string::npos) << part;
        // A placeholder still in the text means the page was installed without its version filled
        // in.
        EXPECT_EQ(man.output.find("@VERSION@"), std::string::npos);
    }
}

}  // namespace
