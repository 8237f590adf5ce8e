// The window started from its desktop entry, as a desktop starts it: by gtk-launch, from
// the folder /, no terminal anywhere. Its printouts go to a PDF in the documents folder
// xdg-user-dir names, the title says where in full, and a printout that could not be kept
// stays in the title.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "../terminal/test_support.h"
#include "frontends/window/desktop_printer.h"
#include "x_session.h"

namespace frontends::window::testing {
namespace {

namespace fs = std::filesystem;
using frontends::terminal::testing::program_exists;
using frontends::terminal::testing::read_file;
using frontends::terminal::testing::TempFolder;

// Here documents_folder gets its environment and the text of user-dirs.dirs as plain values, so
// the parse is tested without touching a real home folder.
TEST(DesktopPrinter, TheDocumentsFolderAsXdgUserDirTellsIt) {
    const vpc::Environment home = {{"HOME", "/home/ann"}};
    struct Case {
        const char* name;
        vpc::Environment environment;
        // The file's content, not its path; an empty string stands for a file that is not there.
        std::string user_dirs;
        std::string folder;
    };
    // Two fallbacks are covered: an entry that is missing or relative gives the home folder, and
    // without HOME the result is an empty string, which the next test hands to desktop_printer.
    const Case cases[] = {
        {"under home", home, "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "/home/ann/Documents"},
        {"a translated name among the others, comments", home,
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n",
         "/home/ann/Dokumente"},
        {"an absolute path", home, "XDG_DOCUMENTS_DIR=\"/srv/papers\"\n", "/srv/papers"},
        {"the last assignment counts", home, "XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n",
         "/home/ann/b"},
        // xdg-user-dirs-update writes "$HOME/" for a folder it disabled: the home itself.
        {"the home folder itself", home, "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "/home/ann"},
        {"no file: the home folder", home, "", "/home/ann"},
        {"a relative path is no documents folder", home, "XDG_DOCUMENTS_DIR=\"Documents\"\n", "/home/ann"},
        {"nothing known", {}, "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(documents_folder(c.environment, c.user_dirs), c.folder);
    }
    // XDG_CONFIG_HOME takes the place of $HOME/.config as a whole, so no .config appears in the
    // second path.
    EXPECT_EQ(user_dirs_file({{"HOME", "/home/ann"}}), "/home/ann/.config/user-dirs.dirs");
    EXPECT_EQ(user_dirs_file({{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/cfg"}}), "/cfg/user-dirs.dirs");
}

// desktop_printer turns a standard setting into a PDF in the given folder, with the file for
// undelivered printouts beside it. A setting marked as named, or an empty folder, leaves the
// destination as it was.
TEST(DesktopPrinter, APdfInTheFolderUnlessThePrinterIsNamed) {
    const vpc::PrinterSetting standard;
    const vpc::PrinterSetting desktop = desktop_printer(standard, "/home/ann/Documents");
    EXPECT_EQ(desktop.kind, vpc::PrinterKind::pdf);
    EXPECT_EQ(desktop.where(), "/home/ann/Documents/filtresp-printouts.pdf");
    EXPECT_EQ(desktop.keep_path, "/home/ann/Documents/prn-undelivered.pcl");
    vpc::PrinterSetting named;
    named.kind = vpc::PrinterKind::cups;
    named.target = "office";
    named.named = true;
    // The folder is given here as well, so only the setting itself can be the reason that the
    // destination does not change.
    EXPECT_EQ(desktop_printer(named, "/home/ann/Documents").where(), named.where());
    // An empty folder is what documents_folder returns when nothing is known; the printouts then
    // keep the relative name prn.pcl.
    EXPECT_EQ(desktop_printer(standard, "").where(), "prn.pcl");
}

// The real xdg-user-dir on the same files agrees with the parse.
TEST(DesktopPrinter, AgreesWithXdgUserDir) {
    if (!program_exists("xdg-user-dir")) GTEST_SKIP() << "xdg-user-dir is not installed";
    const TempFolder home("desktop-home");
    fs::create_directories(home.path() / ".config");
    // The third line has no entry for the documents, so it checks that the tool and the parse fall
    // back to the same folder.
    for (const std::string line : {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"",
                                   "XDG_DOCUMENTS_DIR=\"/srv/papers\"", "XDG_MUSIC_DIR=\"$HOME/M\""}) {
        SCOPED_TRACE(line);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the tool reads it. Opening it also truncates it, which leaves one line per round.
        std::ofstream(home.file(".config/user-dirs.dirs")) << line << "\n";
        // env -i clears the environment, so an XDG_CONFIG_HOME of whoever runs the tests cannot
        // lead the tool to another file.
        const auto answer = frontends::terminal::testing::run(
            {"env", "-i", "HOME=" + home.path().string(), "/usr/bin/xdg-user-dir", "DOCUMENTS"});
        ASSERT_EQ(answer.status, 0);
        // The tool ends its answer with a line break and documents_folder does not. The parse gets
        // the line without its own line break, so an unterminated last line is covered too.
        EXPECT_EQ(answer.output, documents_folder({{"HOME", home.path().string()}}, line) + "\n");
    }
}

// SetUp builds a private home and a private applications folder under root_ and needs the X server
// running. A test then calls launch, which finds the window and stores its process in pid_, works
// the window with keys and wait_title, and finishes with ended. TearDown kills whatever pid_ still
// names.
class FromTheDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves SetUp at once and the test's body is not run, but TearDown still is,
        // with pid_ at 0.
        for (const char* tool : {"Xvfb", "xdotool", "gtk-launch", "pdfinfo"})
            if (!program_exists(tool)) GTEST_SKIP() << tool << " is not installed";
        ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start: " << server_.state();
        fs::create_directories(root_.path() / "home/Papers");
        fs::create_directories(root_.path() / "home/.config");
        fs::create_directories(root_.path() / "share/applications");
        // Papers is not a usual name for this folder, so a PDF that lands there shows that this
        // file was read.
        std::ofstream(root_.file("home/.config/user-dirs.dirs")) << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
        // The package's own entry, its program the build's.
        std::string entry = read_file(std::string(FILTRESP_SOURCE_DIR) + "/packaging/filtresp.desktop");
        const std::string exec = "Exec=filtresp-window";
        // Without this check a changed entry would make find return npos, and replace would throw
        // instead of failing with a clear message.
        ASSERT_NE(entry.find(exec), std::string::npos);
        // Only the program's name is replaced; whatever follows it on the Exec line stays as
        // packaged.
        entry.replace(entry.find(exec), exec.size(),
                      "Exec=" + std::string(FILTRESP_BUILD_DIR) + "/filtresp-window");
        // The file's base name is what launch passes to gtk-launch, so the two must stay the same.
        std::ofstream(root_.file("share/applications/filtresp.desktop")) << entry;
    }
    void TearDown() override {
        // The guard matters: kill with 0 would signal the test's own process group, and with -1
        // every process it may signal.
        if (pid_ > 0) kill(pid_, SIGKILL);
    }

    std::string papers() const { return root_.file("home/Papers"); }

    // gtk-launch filtresp from /, stdin, stdout and stderr on no terminal; the window it
    // opened, found by its title.
    std::string launch(const std::string& title) {
        // Both data variables point at the test's folder, so a filtresp.desktop installed on the
        // system is not started instead. The last entry joins string literals, so
        // FILTRESP_LSAN_SUPPRESSIONS must be defined as a quoted string.
        const std::vector<std::string> environment = {
            "PATH=/usr/bin:/bin",
            "DISPLAY=" + server_.display(),
            "HOME=" + root_.file("home"),
            "XDG_DATA_HOME=" + root_.file("share"),
            "XDG_DATA_DIRS=" + root_.file("share"),
            "SDL_AUDIODRIVER=dummy",
            "LSAN_OPTIONS=print_suppressions=0:suppressions=" FILTRESP_LSAN_SUPPRESSIONS};
        const pid_t launcher = test_support::spawn({"gtk-launch", "filtresp"}, environment, -1,
                                                   root_.file("launch-stderr"), "/");
        int status = -1;
        // Repeats the wait only when a signal interrupted it. If no launcher was started, status
        // keeps its -1, which on Linux does not read as a normal exit, so the check below fails.
        while (launcher > 0 && waitpid(launcher, &status, 0) < 0 && errno == EINTR) {
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(root_.file("launch-stderr"));
        // Up to 200 rounds with a pause of 100 ms. Only these pauses are counted; the time spent
        // in xdotool and in wait_title comes on top.
        for (int waited = 0; waited < 20000; waited += 100) {
            std::string found;
            server_.run({"xdotool", "search", "--onlyvisible", "--name", "^filtresp"}, &found);
            if (!found.empty()) {
                // xdotool prints one window id per line, and the first is taken. With no line
                // break, find gives npos and substr keeps the whole text.
                const std::string window = found.substr(0, found.find('\n'));
                std::string pid;
                server_.run({"xdotool", "getwindowpid", window}, &pid);
                // Stored before the title is checked, so TearDown can end the program even when
                // the expected title never comes. Text that is no number gives 0, which counts as
                // no process.
                pid_ = std::atoi(pid.c_str());
                if (wait_title(window, title)) return window;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // Empty means that no window showed the wanted title in time; callers must check for it
        // before they use the id.
        return {};
    }

    std::string title(const std::string& window) const {
        std::string name;
        server_.run({"xdotool", "getwindowname", window}, &name);
        // Removes the line break xdotool adds, because wait_title compares the whole title
        // exactly.
        if (!name.empty() && name.back() == '\n') name.pop_back();
        return name;
    }

    bool wait_title(const std::string& window, const std::string& wanted, int timeout_ms = 10000) const {
        for (int waited = 0; waited < timeout_ms; waited += 50) {
            if (title(window) == wanted) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void keys(const std::string& window, const std::vector<std::string>& names) const {
        // The key command names no window and so types into the one that has the focus. --sync
        // waits until the focus has moved; without it the first keys could go elsewhere.
        server_.run({"xdotool", "windowfocus", "--sync", window});
        std::vector<std::string> argv = {"xdotool", "key", "--delay", "50"};
        argv.insert(argv.end(), names.begin(), names.end());
        server_.run(argv);
    }

    // The launched window's program has ended (it is no child of ours: gtk-launch's).
    bool ended(int timeout_ms = 20000) {
        for (int waited = 0; waited < timeout_ms; waited += 50) {
            // waitpid works only for children, so signal 0 is used: it sends nothing and only
            // tells whether the process can still be signalled.
            if (pid_ <= 0 || kill(pid_, 0) != 0) {
                // Forgetting the number keeps TearDown from killing another process that may have
                // been given it since.
                pid_ = 0;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    XServer server_;
    TempFolder root_{"desktop"};
    pid_t pid_ = 0;
};

TEST_F(FromTheDesktop, PrintoutsGoToAPdfInTheDocumentsFolderAndTheTitleSaysWhere) {
    const std::string pdf = papers() + "/filtresp-printouts.pdf";
    // Noted before the launch, so a prn.pcl that was already in / does not fail the check at the
    // end.
    const bool root_had_printout = fs::exists("/prn.pcl");
    // The form's title says what F12 does, then where the printouts go.
    const std::string window = launch("filtresp - F12: the analysis of the last plots; printouts to " + pdf);
    ASSERT_FALSE(window.empty()) << "no window titled with the PDF's path; it says: "
                                 << read_file(root_.file("launch-stderr"));
    keys(window, {"1", "Tab", "1", "F10"});
    // F1 prints the plot on show, so the run started by F10 gets half a second to bring it up.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    keys(window, {"F1"});
    EXPECT_TRUE(wait_title(window, "filtresp - Printout 1 went to " + pdf)) << title(window);
    keys(window, {"F1"});  // the phase plot's printout, which ends the run
    EXPECT_TRUE(wait_title(window, "filtresp - Printout 2 went to " + pdf)) << title(window);
    std::string info;
    // Up to 100 tries, since the PDF may still be being written when the title changes. Two pages
    // prove that the second printout joined the first in the file; the spaces follow pdfinfo's
    // layout, and the line break keeps 20 or 21 pages from matching.
    for (int tries = 0; tries < 100 && info.find("Pages:           2\n") == std::string::npos; ++tries) {
        info.clear();
        server_.run({"pdfinfo", pdf}, &info);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
    EXPECT_EQ(fs::exists("/prn.pcl"), root_had_printout) << "nothing goes into the launcher's folder";
    // The window stays after the run; Escape closes it.
    keys(window, {"Escape"});
    EXPECT_TRUE(ended()) << "Escape after the run did not close the window";
}

TEST_F(FromTheDesktop, APrintoutThatCouldNotBeKeptStaysInTheTitle) {
    // Neither the PDF nor the keep file can be written: both names are folders.
    fs::create_directory(papers() + "/filtresp-printouts.pdf");
    // A folder cannot be opened for writing even by root, whom missing write permissions would not
    // stop.
    fs::create_directory(papers() + "/prn-undelivered.pcl");
    // The opening title still names the PDF; the obstacle shows only when the first printout is
    // delivered.
    const std::string window = launch("filtresp - F12: the analysis of the last plots; printouts to " +
                                      papers() + "/filtresp-printouts.pdf");
    ASSERT_FALSE(window.empty());
    keys(window, {"1", "Tab", "1", "F10"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    keys(window, {"F1"});
    const std::string lost =
        "filtresp - Printout 1 did not reach " + papers() + "/filtresp-printouts.pdf and is lost";
    ASSERT_TRUE(wait_title(window, lost)) << title(window);
    // A delivered printout's note leaves the title after 5 s; this one stays, also once
    // the run has ended and the form's screen is back.
    std::this_thread::sleep_for(std::chrono::milliseconds(5500));
    EXPECT_EQ(title(window), lost);
    keys(window, {"Return", "Return"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(title(window), lost);
    // Ends the program through the window's close request this time, where the test above used
    // Escape.
    ASSERT_TRUE(send_close(server_, window));
    EXPECT_TRUE(ended());
}

}  // namespace
}  // namespace frontends::window::testing
