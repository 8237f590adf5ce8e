// A file put in place whole: what stands at the name before (nothing, a file, a link,
// a dangling link, a FIFO, a device, a folder) and what stands there after, the mode
// kept, and a write the disk or the file size limit stops leaving the old file and no
// scratch file behind.
#include "host/whole_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::ScratchFolder;

void put(const fs::path& path, const std::string& bytes, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

mode_t mode_of(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// Everything in the folder but the names given: a scratch file left behind shows here.
std::vector<std::string> others(const fs::path& folder, std::vector<std::string> known) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) found.push_back(name);
    }
    return found;
}

mode_t current_umask() {
    // Read in a child: the test's own process keeps its mask untouched.
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const mode_t mask = ::umask(0);
        [[maybe_unused]] const auto written = ::write(pipe_fds[1], &mask, sizeof mask);
        ::_exit(0);
    }
    mode_t mask = 0;
    ::close(pipe_fds[1]);
    [[maybe_unused]] const auto got = ::read(pipe_fds[0], &mask, sizeof mask);
    ::close(pipe_fds[0]);
    ::waitpid(pid, nullptr, 0);
    return mask;
}

enum class Before { nothing, private_file, link_to_private, dangling_link, link_loop, fifo, folder };

// Makes "out" (and "elsewhere", which a link names) in the folder.
void make(Before before, const fs::path& folder) {
    const fs::path out = folder / "out";
    switch (before) {
        case Before::nothing: break;
        case Before::private_file: put(out, "old", 0600); break;
        case Before::link_to_private:
            put(folder / "elsewhere", "private", 0600);
            fs::create_symlink("elsewhere", out);
            break;
        case Before::dangling_link: fs::create_symlink("elsewhere", out); break;
        case Before::link_loop: fs::create_symlink("out", out); break;
        case Before::fifo: ::mkfifo(out.c_str(), 0600); break;
        case Before::folder: fs::create_directory(out); break;
    }
}

TEST(ReplaceFile, WhatStandsAtTheNameAndWhatStandsThereAfter) {
    const host::ReplaceOptions own{};
    const host::ReplaceOptions named{.follow_link = true};
    const host::ReplaceOptions file_only{.regular_only = true};
    struct Case {
        const char* name;
        Before before;
        host::ReplaceOptions options;
        std::string reason;     // empty: written; else a part of the reason it was not
        bool out_is_link;       // after: out is still a link (its target replaced)
        std::string elsewhere;  // after: the bytes of "elsewhere", "" when none
        bool private_mode;      // after: out (through a link: its target) is 0600, not 0666 less the umask
    };
    const Case cases[] = {
        {"nothing there", Before::nothing, own, "", false, "", false},
        {"a private file keeps its mode", Before::private_file, own, "", false, "", true},
        {"a planted link is replaced, never written through", Before::link_to_private, own, "", false,
         "private", false},
        {"a link the user named: the file it names is replaced, its mode kept", Before::link_to_private,
         named, "", true, "new", true},
        {"a dangling link the user named makes the file it names", Before::dangling_link, named, "", true,
         "new", false},
        {"a link loop is refused", Before::link_loop, named, "Too many levels of symbolic links", true, "",
         false},
        {"a planted FIFO is replaced", Before::fifo, own, "", false, "", false},
        {"a FIFO where only a file will do is refused", Before::fifo, file_only,
         "/out is a FIFO, never replaced by a file", false, "", true},
        {"a folder is refused", Before::folder, file_only, "/out is a folder, never replaced by a file",
         false, "", false},
    };
    const mode_t fresh = 0666 & ~current_umask();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder folder("whole-file");
        make(c.before, folder.path());
        const fs::path out = folder.path() / "out";
        const host::FileWrite result = host::replace_file(out, "new", c.options);
        EXPECT_EQ(result.written, c.reason.empty()) << result.reason;
        if (c.reason.empty()) {
            EXPECT_EQ(read_file(out), "new");
            EXPECT_EQ(mode_of(out), c.private_mode ? 0600 : fresh);
        } else {
            EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
        }
        EXPECT_EQ(fs::is_symlink(out), c.out_is_link);
        if (!c.elsewhere.empty()) {
            EXPECT_EQ(read_file(folder.path() / "elsewhere"), c.elsewhere);
        }
        EXPECT_EQ(others(folder.path(), {"out", "elsewhere"}), std::vector<std::string>{});
    }
}

// A device named by mistake (a private copy of /dev/null) stays the device it is.
TEST(ReplaceFile, ADeviceWhereOnlyAFileWillDoIsRefused) {
    const ScratchFolder folder("whole-file");
    const fs::path null_copy = folder.path() / "null";
    if (::mknod(null_copy.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "only root can make a device node to refuse";
    const host::FileWrite result =
        host::replace_file(null_copy, "new", {.follow_link = true, .regular_only = true});
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.reason, null_copy.string() + " is a character device, never replaced by a file");
    struct stat status {};
    ASSERT_EQ(::lstat(null_copy.c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

// The file size limit of ulimit -f stops a write as a full disk does; the process must
// live (SIGXFSZ ignored, as every front end does) and the old file stay whole.
TEST(ReplaceFileDeathTest, AWriteTheLimitStopsLeavesTheOldFileAndNoScratchFile) {
    const ScratchFolder folder("whole-file");
    const fs::path out = folder.path() / "out";
    put(out, "the old file");
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = 4096;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const host::FileWrite replaced = host::replace_file(out, std::string(10000, 'x'));
            const host::FileWrite created = host::create_file(folder.path() / "new", std::string(10000, 'x'));
            std::fprintf(stderr, "%d %s|%d %s|%s|%zu", replaced.written, replaced.reason.c_str(),
                         created.written, created.reason.c_str(), read_file(out).c_str(),
                         others(folder.path(), {"out"}).size());
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "0 cannot write .*/out: File too large\\|0 cannot write .*/new: File too large\\|the old file\\|0");
}

TEST(CreateFile, ANameTakenInAnyWayIsLeftAsItIs) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> before;
    };
    const Case cases[] = {
        {"a file", [](const fs::path& out) { put(out, "earlier"); }},
        {"a dangling link", [](const fs::path& out) { fs::create_symlink("nowhere", out); }},
        {"a FIFO", [](const fs::path& out) { ::mkfifo(out.c_str(), 0600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder folder("whole-file");
        const fs::path out = folder.path() / "out";
        c.before(out);
        const auto before = fs::symlink_status(out).type();
        const host::FileWrite result = host::create_file(out, "new");
        EXPECT_FALSE(result.written);
        EXPECT_EQ(result.reason, "");
        EXPECT_EQ(fs::symlink_status(out).type(), before);
        EXPECT_FALSE(fs::exists(folder.path() / "nowhere"));
        EXPECT_EQ(others(folder.path(), {"out"}), std::vector<std::string>{});
    }
    const ScratchFolder folder("whole-file");
    const host::FileWrite made = host::create_file(folder.path() / "out", "new");
    EXPECT_TRUE(made.written) << made.reason;
    EXPECT_EQ(read_file(folder.path() / "out"), "new");
    EXPECT_EQ(mode_of(folder.path() / "out"), 0666 & ~current_umask());
}

TEST(CreateOwnFile, EachCallAFreshNameInTheFolder) {
    const ScratchFolder folder("whole-file");
    std::string reason;
    const fs::path first = host::create_own_file(folder.path(), "printout.pcl", reason);
    const fs::path second = host::create_own_file(folder.path(), "printout.pcl", reason);
    ASSERT_FALSE(first.empty()) << reason;
    ASSERT_FALSE(second.empty()) << reason;
    EXPECT_NE(first, second);
    EXPECT_EQ(first.parent_path(), folder.path());
    EXPECT_TRUE(first.filename().string().starts_with(".printout.pcl."));
    EXPECT_EQ(fs::file_size(first), 0u);
    EXPECT_TRUE(host::create_own_file(folder.path() / "missing", "x", reason).empty());
    EXPECT_NE(reason.find("cannot write in " + (folder.path() / "missing").string() + ": No such file"),
              std::string::npos)
        << reason;
}

}  // namespace
