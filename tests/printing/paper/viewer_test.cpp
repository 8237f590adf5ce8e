// filtresp-printout run as a person runs it, on a printout the program made.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontends/script/png_image.h"
#include "printing/paper/printout.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_folder.h"

namespace {

// Runs the built viewer through the shell in a scratch folder and checks its exit status, its two
// output streams and the files it leaves. A test fills the folder first, with the program's real
// print job or with handmade bytes, then runs the viewer there and gets the results back in one
// struct. The folder is the state these steps share: prn.pcl exists only after printout() has run,
// and each run of the viewer replaces the out and err files of the run before.
struct ViewerRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// comparison in the caller.
std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class Viewer : public ::testing::Test {
protected:
    // Runs the viewer in the scratch folder with an environment of the given words, in
    // 2 GB of memory and two minutes (a viewer reading without bound fails, not the
    // machine), under the file size limit in 512-byte blocks when one is given.
    ViewerRun view(const std::string& arguments, const std::string& environment = "",
                   int size_limit_blocks = 0) {
#if defined(__SANITIZE_ADDRESS__)
        std::string limits;  // its shadow memory needs the address space
        const std::string environment_limit = "ASAN_OPTIONS=hard_rss_limit_mb=2048 ";
#else
        // ulimit -v counts in KiB: 2097152 * 1024 bytes is 2 GiB. The && keeps the viewer from
        // running if the limit could not be set.
        std::string limits = "ulimit -v 2097152 && ";
        const std::string environment_limit;
#endif
        // The limit also holds for the out and err files: at 1 block, a message must fit in 512
        // bytes to arrive whole.
        if (size_limit_blocks > 0) limits += "ulimit -f " + std::to_string(size_limit_blocks) + " && ";
        // env -i empties the environment, so the settings have to follow it as NAME=value words.
        // The arguments go in unquoted, which lets a case use shell syntax such as "- <
        // /dev/zero". timeout ends a hanging viewer with status 124, which no case expects.
        const std::string command = "cd '" + folder_.path().string() + "' && " + limits + "env -i " +
                                    environment_limit + environment + " timeout 120 '" +
                                    FILTRESP_BUILD_DIR "/filtresp-printout' " + arguments + " > out 2> err";
        ViewerRun run;
        const int status = std::system(command.c_str());
        // A shell that did not exit normally gives -1, which matches no expected status.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = read_whole(folder_.path() / "out");
        run.err = read_whole(folder_.path() / "err");
        return run;
    }

    // The program's two printouts, the magnitude and the phase plot.
    std::string printout() {
        test_support::RunOptions options;
        options.keys = "1 Tab 1 F10 F1 F1";
        const test_support::ProgramRun r = test_support::run_program(options);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // a string.
        EXPECT_EQ(r.exit_status, 0) << r.summary();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a viewer reads it.
        std::ofstream(folder_.path() / "prn.pcl", std::ios::binary) << r.printer;
        return r.printer;
    }

    // Replaces a file of that name. A subfolder in the name must exist already, since ofstream
    // makes no folders.
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder_.path() / name, std::ios::binary) << bytes;
    }

    test_support::ScratchFolder folder_{"viewer"};
};

TEST_F(Viewer, CommandLineOutcomes) {
    // ESC E fills bytes 0 and 1, so the command after it starts at byte 2, the offset in the
    // expected messages. Here it announces 99 bytes and only one, 0x80, follows.
    write("junk.pcl", "\033E\033*b99W\x80");
    write("text.pcl", "\033Ehello\f");
    // Five million digits stay well below the 64 MiB bound, so this file is read to its end and
    // tests the quoting, not the size check.
    write("long-value.pcl", "\033E\033&a" + std::string(5000000, '7') + "K\f");
    std::filesystem::create_directory(folder_.path() / "a-folder");
    // The one background writer ends with its first reader, so only one case may read the FIFO; a
    // second would wait for a writer until the timeout.
    ASSERT_EQ(::mkfifo((folder_.path() / "fifo").c_str(), 0600), 0);
    // The writer waits for the viewer to open the FIFO and ends when the viewer closes it.
    ASSERT_EQ(
        std::system(("cat /dev/zero > '" + (folder_.path() / "fifo").string() + "' 2>/dev/null &").c_str()),
        0);
    const std::string endless = " goes on past 64 MiB: no printout is that long\n";
    // Status 2 stands for a wrong command line or setting, 1 for input or output that failed, 0
    // for success. out_starts is compared as a prefix and err_has is searched for anywhere; left
    // empty, either one matches whatever was written.
    struct Case {
        const char* name;
        std::string arguments;
        std::string environment;
        int status;
        std::string out_starts;
        std::string err_has;
    };
    // printout() is not called in this test, so prn.pcl does not exist: status 2 for the wrong
    // image setting, and not 1, shows that the setting is refused ahead of the missing file.
    // junk.pcl/pages cannot be made because junk.pcl is a regular file, which holds for root too.
    // /proc/self/mem opens but fails on reading, as nothing is mapped at address 0. Random bytes
    // differ on each run, so only the form of their message is checked.
    const Case cases[] = {
        {"help", "--help", "", 0, "usage: filtresp-printout [--png DIR] [--pdf FILE] PRINTOUT\n", ""},
        {"version", "--version", "", 0, "filtresp-printout ", ""},
        {"no file", "", "", 2, "", "filtresp-printout: name the printout file ("},
        {"two files", "a b", "", 2, "", "filtresp-printout: name one printout file ("},
        {"unknown option", "--bogus prn.pcl", "", 2, "",
         "filtresp-printout: unknown argument '--bogus' (filtresp-printout --help lists the options)\n"},
        {"--png without its folder", "prn.pcl --png", "", 2, "", "--png needs a value ("},
        {"--png into a folder that cannot be made", "--png junk.pcl/pages text.pcl", "", 1, "",
         "filtresp-printout: cannot make the folder junk.pcl/pages: "},
        {"a wrong image setting", "prn.pcl", "FILTRESP_IMAGE=pictures", 2, "", "FILTRESP_IMAGE"},
        {"a file that is not there", "missing.pcl", "", 1, "",
         "filtresp-printout: cannot read missing.pcl: No such file or directory\n"},
        {"a folder", "a-folder", "", 1, "", "filtresp-printout: cannot read a-folder: Is a directory\n"},
        {"a read error", "/proc/self/mem", "", 1, "",
         "filtresp-printout: cannot read /proc/self/mem: Input/output error\n"},
        {"a device without end", "/dev/zero", "", 1, "", "filtresp-printout: /dev/zero" + endless},
        {"standard input without end", "- < /dev/zero", "", 1, "", "filtresp-printout: -" + endless},
        {"a FIFO without end", "fifo", "", 1, "", "filtresp-printout: fifo" + endless},
        {"random bytes are no PCL", "/dev/urandom", "FILTRESP_IMAGE=symbols", 1, "", " at byte "},
        {"a value of five million digits is quoted cut", "long-value.pcl", "FILTRESP_IMAGE=symbols", 0,
         "page 1 of 1 (75 dpi)\n",
         "long-value.pcl: byte 2: ESC &a777777777777777777777777... (5000000 characters)K is not "
         "understood\n"},
        {"an unknown option of any length is quoted cut", "--" + std::string(100000, 'x'), "", 2, "",
         "filtresp-printout: unknown argument '--xxxxxxxx"},
        {"a job cut short: an error at its offset", "junk.pcl", "FILTRESP_IMAGE=symbols", 1, "",
         "junk.pcl: transfer of 99 bytes with 1 left at byte 2\n"},
        {"text is skipped with a note", "text.pcl", "FILTRESP_IMAGE=symbols", 0, "page 1 of 1 (75 dpi)\n",
         "filtresp-printout: text.pcl: byte 2: text is not drawn\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewerRun r = view(c.arguments, c.environment);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out.substr(0, c.out_starts.size()), c.out_starts);
        EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err.substr(0, 1000);
        std::size_t longest = 0;
        // Finds the longest line; the last one may lack its newline, and then min turns npos into
        // the end of the text. For "ab\ncde" the lengths are 2 and 3. The bound catches an option
        // of 100002 characters quoted in full.
        for (std::size_t at = 0, end; at < r.err.size(); at = end + 1) {
            end = std::min(r.err.find('\n', at), r.err.size());
            longest = std::max(longest, end - at);
        }
        EXPECT_LE(longest, 400u) << "a message line";
    }
}

TEST_F(Viewer, ShowsEachPageAsSymbolsOrAsASixelImage) {
    printout();
    const ViewerRun symbols = view("prn.pcl", "FILTRESP_IMAGE=symbols");
    ASSERT_EQ(symbols.status, 0) << symbols.err;
    EXPECT_EQ(symbols.err, "");
    // rfind with position 0 can match only at the start, so this tests a prefix without searching
    // the whole output.
    EXPECT_EQ(symbols.out.rfind("page 1 of 2 (100 dpi)\n", 0), 0u);
    EXPECT_NE(symbols.out.find("page 2 of 2 (100 dpi)\n"), std::string::npos);
    // These three bytes are U+2580 in UTF-8.
    EXPECT_NE(symbols.out.find("\xe2\x96\x80"), std::string::npos) << "upper half blocks of the frame";

    const ViewerRun sixel = view("prn.pcl", "FILTRESP_IMAGE=sixel");
    ASSERT_EQ(sixel.status, 0) << sixel.err;
    std::size_t images = 0;
    // ESC P opens the control string that carries a sixel image. Stepping at past each match keeps
    // the search from finding the same one again.
    for (std::size_t at = 0; (at = sixel.out.find("\x1bP", at)) != std::string::npos; ++at) ++images;
    EXPECT_EQ(images, 2u);
}

TEST_F(Viewer, WritesThePagesAsPngFilesAndOnePdf) {
    const std::string bytes = printout();
    const printing::Rendered rendered = printing::render(bytes);
    ASSERT_EQ(rendered.pages.size(), 2u);
    std::filesystem::create_directory(folder_.path() / "pages");
    // Takes the first number, so the new pages have to become printout-2.png and printout-3.png.
    write("pages/printout-1.png", "an earlier page");
    const ViewerRun r = view("--png pages --pdf plots.pdf prn.pcl");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_whole(folder_.path() / "pages/printout-1.png"), "an earlier page");
    for (int page = 0; page < 2; ++page) {
        const auto png = frontends::script::read_png(folder_.path() / "pages" /
                                                     ("printout-" + std::to_string(page + 2) + ".png"));
        ASSERT_TRUE(png);
        // A printed dot is true in the bitmap and 0, black, in the PNG, hence the comparison with
        // == 0.
        for (int y = 0; y < png->height_px; ++y)
            for (int x = 0; x < png->width_px; ++x)
                ASSERT_EQ(png->at(x, y) == 0, rendered.pages[page].bitmap.at(x, y)) << x << "," << y;
    }
    const std::string info = "pdfinfo '" + (folder_.path() / "plots.pdf").string() + "' > '" +
                             (folder_.path() / "info").string() + "'";
    ASSERT_EQ(std::system(info.c_str()), 0);
    // The run of spaces is the column padding of pdfinfo and has to match exactly.
    EXPECT_NE(read_whole(folder_.path() / "info").find("Pages:           2\n"), std::string::npos);

    // A folder that is not there yet is made, as filtresp-script makes its --out.
    const ViewerRun made = view("--png new/pages prn.pcl");
    // Neither new nor new/pages existed, so both levels are made, and numbering starts at 1 in the
    // empty folder.
    ASSERT_EQ(made.status, 0) << made.err;
    for (const char* page : {"new/pages/printout-1.png", "new/pages/printout-2.png"})
        EXPECT_TRUE(frontends::script::read_png(folder_.path() / page)) << page;
}

// A file the viewer cannot write whole leaves what was there: the size limit of ulimit -f
// (as a full disk) stops the write with an error, and a device is never made a file.
TEST_F(Viewer, AnOutputItCannotWriteLeavesWhatWasThere) {
    printout();
    write("plots.pdf", "an earlier PDF");
    std::filesystem::create_directory(folder_.path() / "pages");
    write("pages/printout-1.png", "an earlier page");
    // Major 1, minor 3 is the null device on Linux. Making a node needs privileges, so the result
    // is kept and decides below whether the device case runs and whether its name is expected in
    // the folder.
    const bool device = ::mknod((folder_.path() / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    struct Case {
        const char* name;
        std::string arguments;
        int size_limit_blocks;
        std::string err_has;
    };
    // A write past the limit raises SIGXFSZ, which by default kills the process; status 1 with
    // "File too large" therefore needs a viewer that outlives the signal and reports the error.
    // The page is named printout-2.png because number 1 is taken.
    const Case cases[] = {
        {"a PDF stopped by the size limit", "--pdf plots.pdf prn.pcl", 1,
         "filtresp-printout: cannot write plots.pdf: File too large\n"},
        {"a page stopped by the size limit", "--png pages prn.pcl", 1,
         "filtresp-printout: cannot write pages/printout-2.png: File too large\n"},
        {"a device named as the PDF", "--pdf device prn.pcl", 0,
         "filtresp-printout: device is a character device, never replaced by a file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.arguments.find("device") != std::string::npos && !device) {
            std::printf("skipped: %s (only root makes a device node)\n", c.name);
            continue;
        }
        const ViewerRun r = view(c.arguments, "", c.size_limit_blocks);
        EXPECT_EQ(r.status, 1) << r.err;
        // The whole of stderr is compared here, so a second message would fail the case too.
        EXPECT_EQ(r.err, c.err_has);
        EXPECT_EQ(read_whole(folder_.path() / "plots.pdf"), "an earlier PDF");
        EXPECT_EQ(read_whole(folder_.path() / "pages/printout-1.png"), "an earlier page");
        // One entry means that no partly written printout-2.png stayed behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path() / "pages"), {}), 1);
        if (device) {
            EXPECT_TRUE(std::filesystem::is_character_file(folder_.path() / "device"));
        }
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted to meet the expected
        // list, itself in sorted order. err and out come from view(); a temporary file left by the
        // viewer would appear as an extra name.
        std::sort(names.begin(), names.end());
        const std::vector<std::string> expected =
            device ? std::vector<std::string>{"device", "err", "out", "pages", "plots.pdf", "prn.pcl"}
                   : std::vector<std::string>{"err", "out", "pages", "plots.pdf", "prn.pcl"};
        EXPECT_EQ(names, expected) << "no file left aside";
    }
}

}  // namespace
